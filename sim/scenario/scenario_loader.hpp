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
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <variant>

#include "scenario/scenario.hpp"

namespace velmor::scenario {

struct LoadError {
  Position position;  // 0:0 when the text as a whole is at fault (unreadable, empty)
  std::string message;
  // "LINE:COLUMN: message", or the message alone at 0:0.
  std::string to_string() const;
};

// Checks the source of a set-input step; throws std::invalid_argument with a one-line reason.
// Without one, any non-empty text is taken.
using InputCheck = std::function<void(std::string_view source)>;

std::variant<Scenario, LoadError> parse_scenario(std::string_view text,
                                                 const InputCheck& check_input = {});
std::variant<Scenario, LoadError> parse_scenario(std::istream& in,
                                                 const InputCheck& check_input = {});

// Reads and parses FILE; the error is one line: "FILE:LINE:COLUMN: message" or "FILE: reason".
std::variant<Scenario, std::string> load_scenario_file(const std::string& path,
                                                       const InputCheck& check_input = {});

}  // namespace velmor::scenario
