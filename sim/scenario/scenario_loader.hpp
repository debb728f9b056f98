// Reads a scenario from YAML. Everything is checked when the file loads, so a scenario either
// runs whole or not at all: an unknown step or field, a bad value or a wrong version is refused
// with the line and column where it stands.
//
//   name: ramp is reported in order
//   version: 1
//   steps:
//     - wait-serial: "ADC1 Data: "
//     - delay: 20ms
//     - expect-line: {min: 0, max: 0x3FFFF}
#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <variant>

#include "scenario/scenario.hpp"

namespace velmor::scenario {

struct LoadError {
  Position position;  // 0:0 when the text as a whole is at fault
  std::string message;
  bool unreadable = false;  // a file the scenario names (a csv: input) could not be read
  // "LINE:COLUMN: message", or the message alone at 0:0.
  std::string to_string() const;
};

// Checks the source of a set-input step; throws std::invalid_argument with a one-line reason,
// or InputFileError for a csv: file that cannot be read. Without one, any non-empty text is
// taken.
using InputCheck = std::function<void(std::string_view source)>;

// The largest scenario file read; a larger one is refused before it is parsed.
inline constexpr std::size_t kMaxScenarioBytes = 1024 * 1024;

// `folder`: where a set-input's relative csv:FILE is taken from ("" for the current directory).
std::variant<Scenario, LoadError> parse_scenario(std::string_view text,
                                                 const InputCheck& check_input = {},
                                                 const std::string& folder = "");
std::variant<Scenario, LoadError> parse_scenario(std::istream& in,
                                                 const InputCheck& check_input = {});

struct FileError {
  std::string message;  // one line: "FILE:LINE:COLUMN: message" or "FILE: reason"
  bool unreadable;      // the file, or one it names, could not be read (rather than malformed)
};

// Reads and parses FILE; a set-input's relative csv:FILE is taken from FILE's folder.
std::variant<Scenario, FileError> load_scenario_file(const std::string& path,
                                                     const InputCheck& check_input = {});

}  // namespace velmor::scenario
