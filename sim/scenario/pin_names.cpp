#include "scenario/pin_names.hpp"

namespace velmor::scenario {
namespace {

struct Signal {
  PinId pin;
  std::string_view name;
};
// The signals the board wires to the chip: the converter on port 1, the terminal on port 0.
constexpr Signal kSignals[] = {
    {{1, 2}, "P1_2_SDI"},  {{1, 3}, "P1_3_CNV"}, {{1, 4}, "P1_4_MISO"}, {{1, 5}, "P1_5_SCLK"},
    {{1, 6}, "P1_6_MOSI"}, {{1, 7}, "P1_7_CS"},  {{0, 2}, "P0_2_TX"},   {{0, 1}, "P0_1_RX"},
};

}  // namespace

std::optional<PinId> parse_board_pin(std::string_view name) {
  for (const Signal& s : kSignals) {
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
  for (const Signal& s : kSignals) {
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names;
}

}  // namespace velmor::scenario
