// Simulated-time values on the command line: "2s", "150ms", "20us", "1.5ms", "500ns".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace velmor::cli {

// Converts a time to ticks of the 16 MHz clock, rounded to the nearest tick. The unit is
// required (s, ms, us or ns). Throws std::invalid_argument with a one-line message.
Tick parse_duration(std::string_view text);

// A span of simulated time, "T0:T1"; "T0:" leaves the end open.
struct TimeWindow {
  Tick begin = 0;
  std::optional<Tick> end;
  bool contains(Tick t) const { return t >= begin && (!end || t <= *end); }
};
TimeWindow parse_window(std::string_view text);

// "0.104166750 s": seconds with the full 62.5 ns resolution of the tick count.
std::string format_seconds(Tick ticks);

}  // namespace velmor::cli
