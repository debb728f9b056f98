#include "gdb/monitor.hpp"

#include <fmt/format.h>

#include "gdb/hex.hpp"

namespace velmor::gdb {

namespace {

constexpr std::string_view kHelp =
    "monitor reset   power-on reset of the board; the core waits at the reset vector\n"
    "monitor time    simulated time since power-on, from the 16 MHz oscillator tick count\n"
    "monitor help    this list\n";

std::string console(std::string_view text) {
  return "O" + to_hex(text);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> run_monitor_command(DebugTarget& target, std::string_view command) {
  command = trim(command);
  if (command == "reset") {
    target.reset();
    // GDB keeps the registers it read before; it does not know that a monitor command moved them.
    return {
        console("board reset; the core waits at the reset vector\n"
                "(GDB still shows the old registers until 'maintenance flush register-cache')\n"),
        "OK"};
  }
  if (command == "time") return {console(target.describe_time() + "\n"), "OK"};
  if (command == "help" || command.empty()) return {console(kHelp), "OK"};
  // Answered, not failed: an error would make GDB add "Protocol error with Rcmd" and stop a
  // sourced script, as a probe's server does not for a command it does not know.
  return {console(fmt::format("unknown monitor command '{}'; 'monitor help' lists them\n",
                              command.substr(0, 64))),
          "OK"};
}

}  // namespace velmor::gdb
