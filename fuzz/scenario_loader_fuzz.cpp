// The scenario loader on arbitrary files: a file is either a scenario or one LoadError whose
// message is one line; nothing throws. Input steps are checked as velmor-sim checks them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/analog_source.hpp"
#include "scenario/scenario_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto check_input = [](std::string_view source) {
    // A csv: file named with a directory could be a device that blocks; the sample file
    // target covers what such a file holds.
    if (source.find("csv:") != std::string_view::npos &&
        source.find('/') != std::string_view::npos) {
      return;
    }
    velmor::parse_input_source(source, velmor::kDefaultVref, 1);
  };
  const auto result = velmor::scenario::parse_scenario(text, check_input);
  if (const auto* error = std::get_if<velmor::scenario::LoadError>(&result)) {
    const std::string line = error->to_string();
    if (line.empty() || line.find('\n') != std::string::npos) __builtin_trap();
  }
  return 0;
}
