// Simulated-time values on the command line: "2s", "150ms", "20us", "1.5ms", "500ns", and
// spans of them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"
#include "core/time_text.hpp"

namespace velmor::cli {

using velmor::format_seconds;
using velmor::parse_duration;

// A span of simulated time, "T0:T1"; "T0:" leaves the end open.
struct TimeWindow {
  Tick begin = 0;
  std::optional<Tick> end;
  bool contains(Tick t) const { return t >= begin && (!end || t <= *end); }
};
TimeWindow parse_window(std::string_view text);

}  // namespace velmor::cli
