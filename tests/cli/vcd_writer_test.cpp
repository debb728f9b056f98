/*
 * Feeds pin changes to a VcdWriter and reads the text back with parse_vcd, so nearly all
 * expectations are on edges and not on the file's wording. Each test sends its changes in time
 * order and calls finish before it looks at the stream. Times go in as ticks and come back in
 * units of 100 ps. The last two tests limit the dump with a TimeWindow.
 */
#include "cli/vcd_writer.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "vcd_reader.hpp"

namespace velmor::cli {
namespace {

// The position here is the index that change() takes: 0 is the TX line, high at first, and 1 is
// CNV, low at first.
std::vector<VcdSignal> two_signals() {
  return {{"P0_2_TX", true}, {"P1_3_CNV", false}};
}

TEST(VcdWriter, WritesExactEdgeTimesThatReadBack) {
  std::stringstream out;
  VcdWriter vcd(out, two_signals());
  vcd.change(1, true, 3);
  vcd.change(0, false, 3);
  vcd.change(1, true, 5);  // no change: not written
  vcd.change(1, false, 7);
  vcd.finish(100);

  const std::string text = out.str();
  EXPECT_NE(text.find("$timescale 100ps $end"), std::string::npos);
  const test::Vcd parsed = test::parse_vcd(text);
  EXPECT_EQ(parsed.units_per_second, 10'000'000'000ULL);
  const auto& cnv = parsed.signal("P1_3_CNV");
  // One tick is 62.5 ns = 625 units.
  EXPECT_EQ(cnv, (std::vector<test::Edge>{{0, false}, {3 * 625, true}, {7 * 625, false}}));
  EXPECT_EQ(parsed.signal("P0_2_TX"), (std::vector<test::Edge>{{0, true}, {3 * 625, false}}));
  EXPECT_EQ(parsed.end_time, 100u * 625);
}

TEST(VcdWriter, AnEdgeInsideATickKeepsItsPicoseconds) {
  std::stringstream out;
  VcdWriter vcd(out, two_signals());
  vcd.change(1, true, 3);
  // 12,500 ps are 125 units, so the edge lands at 1875 + 125 = 2000.
  vcd.change(0, false, PinTime{3, 12'500});  // 12.5 ns into tick 3
  vcd.finish(10);
  const test::Vcd parsed = test::parse_vcd(out.str());
  EXPECT_EQ(parsed.signal("P0_2_TX"), (std::vector<test::Edge>{{0, true}, {3 * 625 + 125, false}}));
}

TEST(VcdWriter, WindowStartsWithTheLevelsAtItsStartAndDropsWhatIsOutside) {
  std::stringstream out;
  VcdWriter vcd(out, two_signals(), TimeWindow{10, 20});
  vcd.change(1, true, 2);    // before: becomes the initial value
  vcd.change(0, false, 4);   // before
  vcd.change(0, true, 15);   // inside
  vcd.change(1, false, 25);  // after: dropped
  vcd.finish(40);

  const test::Vcd parsed = test::parse_vcd(out.str());
  // The rise at tick 2 shows only as the level at the window's start, 6250, and the fall at tick
  // 25 leaves no edge.
  EXPECT_EQ(parsed.signal("P1_3_CNV"), (std::vector<test::Edge>{{10 * 625, true}}));
  EXPECT_EQ(parsed.signal("P0_2_TX"),
            (std::vector<test::Edge>{{10 * 625, false}, {15 * 625, true}}));
  // The dump ends with the window at tick 20, although finish was given 40.
  EXPECT_EQ(parsed.end_time, 20u * 625);
}

TEST(VcdWriter, RunEndingBeforeTheWindowLeavesAValidEmptyDump) {
  std::stringstream out;
  VcdWriter vcd(out, two_signals(), TimeWindow{1000, std::nullopt});
  vcd.change(1, true, 2);
  vcd.finish(500);
  const test::Vcd parsed = test::parse_vcd(out.str());
  // signal() would throw for an undeclared name, so this also shows that the declarations were
  // written.
  EXPECT_TRUE(parsed.signal("P1_3_CNV").empty());
}

}  // namespace
}  // namespace velmor::cli
