// The board's pins by the names a scenario gives them: "P1.3", "P1_3" or, with the signal the
// board wires to it, "P1_3_CNV" (the names of the VCD waveform).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "chip/pins.hpp"

namespace velmor::scenario {

// The pin, or nothing for a malformed name, a pin the chip does not have, or a signal name
// that is not this pin's.
std::optional<PinId> parse_board_pin(std::string_view name);

// "P1_3_CNV, P1_2_SDI, ...": the named signals, for messages.
std::string board_pin_names();

}  // namespace velmor::scenario
