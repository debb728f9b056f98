#include "scenario/pin_names.hpp"

#include <cctype>

#include "board/board_signals.hpp"

namespace velmor::scenario {

std::optional<PinId> parse_board_pin(std::string_view given) {
  // Names are case-insensitive, as peripheral names are elsewhere: "p1_3_cnv" is P1_3_CNV.
  std::string name(given);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const BoardSignal& s : kBoardSignals) {
    if (name == s.name) return s.pin;
  }
  // "P1_3" is "P1.3"; a longer name must be one of the signals above.
  if (name.size() == 4 && name[2] == '_') {
    std::string dotted(name);
    dotted[2] = '.';
    return parse_pin(dotted);
  }
  if (name.size() == 4 && name[2] == '.') return parse_pin(name);
  return std::nullopt;
}

std::string board_pin_names() {
  std::string names;
  for (const BoardSignal& s : kBoardSignals) {
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names;
}

}  // namespace velmor::scenario
