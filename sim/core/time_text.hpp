// Simulated times as people write and read them: "2s", "150ms", "20us", "1.5ms", "500ns".
#pragma once
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace velmor {

// Converts a time to ticks of the 16 MHz clock, rounded to the nearest tick. The unit is
// required (s, ms, us or ns). Throws std::invalid_argument with a one-line message.
Tick parse_duration(std::string_view text);

// "0.104166750 s": seconds with the full 62.5 ns resolution of the tick count.
std::string format_seconds(Tick ticks);

}  // namespace velmor
