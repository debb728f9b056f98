// velmor-sim: runs a Velmor firmware image on the emulated board.
#include <iostream>
#include <variant>

#include "cli/options.hpp"
#include "cli/session.hpp"

int main(int argc, char** argv) {
  using namespace velmor::cli;
  auto parsed = parse_command_line(argc, argv, std::cout, std::cerr);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  try {
    return run_session(std::get<Options>(parsed), std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "velmor-sim: " << e.what() << '\n';
    return kExitFailure;
  }
}
