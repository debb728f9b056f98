/*
 * Splits a window at its first colon and turns both halves into ticks, throwing
 * std::invalid_argument for a missing colon or start.
 */
#include "cli/duration.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace velmor::cli {

TimeWindow parse_window(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    throw std::invalid_argument(fmt::format(
        "'{}' is not a window: give START:END or START:, e.g. 10ms:30ms", std::string(text)));
  }
  // A bare 0 needs no unit.
  const auto time_or_zero = [](std::string_view t) { return t == "0" ? 0 : parse_duration(t); };
  TimeWindow window;
  window.begin = time_or_zero(text.substr(0, colon));
  const std::string_view end = text.substr(colon + 1);
  if (!end.empty()) {
    // An empty end leaves window.end unset, so the window stays open.
    window.end = parse_duration(end);
    // An end equal to the start is refused too. "10ms:30ms" passes, as ticks 160,000 to 480,000.
    if (*window.end <= window.begin) {
      throw std::invalid_argument(
          fmt::format("'{}' is not a window: its end is not after its start", std::string(text)));
    }
  }
  return window;
}

}  // namespace velmor::cli
