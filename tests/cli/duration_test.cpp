/*
 * Pins down how command-line times become ticks of 62.5 ns (16 to the microsecond) and how ticks
 * are printed back as seconds.
 */
#include "cli/duration.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmor::cli {
namespace {

// Fractions of a tick go to the nearest one: 93ns is 1.488 ticks and gives 1.
TEST(Duration, ConvertsEveryUnitToExactTicks) {
  const struct {
    const char* text;
    Tick ticks;
  } cases[] = {
      {"2s", 32'000'000},  {"150ms", 2'400'000},
      {"20us", 320},       {"1.5ms", 24'000},
      {"0.1s", 1'600'000}, {"62.5ns", 1},
      {"125ns", 2},        {"100ns", 2},  // 1.6 rounds up
      {"93ns", 1},         {"1000000us", 16'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_duration(c.text), c.ticks) << c.text;
}

TEST(Duration, RejectsWhatIsNoTime) {
  // The last value, 1.6e16 ticks, would fit in 64 bits and is still refused.
  for (const char* text : {"", "5", "s", "ms", "-1ms", "1.2.3s", "1 s", "1m", "1e3ms", "abc",
                           "99999999999999999999s", "1000000000s"}) {
    EXPECT_THROW(parse_duration(text), std::invalid_argument) << text;
  }
}

// A bare 0 may start a window although other numbers need a unit, and an empty end leaves it open.
TEST(Duration, WindowNeedsAnEndAfterItsStart) {
  const TimeWindow w = parse_window("10ms:30ms");
  EXPECT_EQ(w.begin, 160'000u);
  EXPECT_EQ(w.end, 480'000u);
  EXPECT_EQ(parse_window("0:1ms").begin, 0u);
  EXPECT_FALSE(parse_window("5ms:").end.has_value());
  for (const char* text : {"10ms", ":5ms", "30ms:10ms", "1ms:1ms", "a:b"}) {
    EXPECT_THROW(parse_window(text), std::invalid_argument) << text;
  }
}

// Formatting cuts off rather than rounds: 3 ticks are 187.5 ns and print as 187.
TEST(Duration, FormatsSecondsToTheNanosecond) {
  EXPECT_EQ(format_seconds(0), "0.000000000 s");
  EXPECT_EQ(format_seconds(16'000'000 * 3 + 16), "3.000001000 s");
  EXPECT_EQ(format_seconds(3), "0.000000187 s");
}

}  // namespace
}  // namespace velmor::cli
