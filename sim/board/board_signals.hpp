// The signals the board wires to the chip's pins, by the names the waveform and the scenarios
// give them: the converter on port 1, the serial terminal on port 0, in the order a waveform
// viewer lists them.
#pragma once
#include <string_view>

#include "chip/pins.hpp"

namespace velmor {

struct BoardSignal {
  PinId pin;
  std::string_view name;
};

inline constexpr BoardSignal kBoardSignals[] = {
    {{1, 2}, "P1_2_SDI"},  {{1, 3}, "P1_3_CNV"}, {{1, 4}, "P1_4_MISO"}, {{1, 5}, "P1_5_SCLK"},
    {{1, 6}, "P1_6_MOSI"}, {{1, 7}, "P1_7_CS"},  {{0, 2}, "P0_2_TX"},   {{0, 1}, "P0_1_RX"},
};

}  // namespace velmor
