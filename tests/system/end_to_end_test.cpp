// End to end: the converter's codes come out of P0.2 as report lines, in order, at 9600 baud.
#include <gtest/gtest.h>

#include "board/analog_source.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::systest {
namespace {

constexpr double kBitTicks = 16e6 / 9600.0;  // 1666.7 ticks of the 16 MHz oscillator
constexpr std::size_t kLines = 8;

TEST(EndToEnd, LinesOnTheTxPinCarryTheConvertersCodesInOrderAt9600Baud) {
  FirmwareOnBoard fw;
  Board& board = fw.board();
  board.converter().set_input(
      parse_input_source("ramp:0x10:0x3FFF0:90ms+noise:0x40", kDefaultVref, 7));
  ReadConversions reads(board);
  // The shortest time between two edges on P0.2 is one bit.
  Tick last_edge = 0;
  Tick shortest = ~Tick{0};
  board.pins().watch([&](PinId pin, bool, PinTime when) {
    if (pin == SerialTerminal::kChipTx) {
      if (last_edge != 0) shortest = std::min(shortest, when.tick - last_edge);
      last_edge = when.tick;
    }
  });

  ASSERT_TRUE(fw.run_until_lines(kLines, milliseconds(400)));

  const auto lines = parse_report_lines(board.terminal().received());
  ASSERT_EQ(lines.size(), kLines);
  ASSERT_GE(reads.codes().size(), kLines);
  for (std::size_t k = 0; k < kLines; ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    ASSERT_TRUE(lines[k].has_value()) << board.terminal().received();
    EXPECT_EQ(*lines[k], reads.codes()[k]);
  }
  EXPECT_EQ(board.terminal().framing_errors(), 0u);
  EXPECT_EQ(board.converter().timing_violations(), 0u);
  EXPECT_NEAR(static_cast<double>(shortest), kBitTicks, kBitTicks * 0.005);
}

TEST(EndToEnd, TheWatchdogTimesOutWithoutResettingTheChip) {
  // Bring-up leaves the watchdog running with a 125 ms period and its interrupt selected
  // instead of a reset; WDT_IRQn stays disabled, so a time-out changes nothing.
  constexpr std::uint32_t kT3staOffset = 0x18;
  constexpr std::uint32_t kT3staIrq = 0x0001;
  FirmwareOnBoard fw;
  const unsigned resets = fw.machine().reset_count();
  ASSERT_TRUE(fw.run_until_lines(20, milliseconds(500)));
  EXPECT_GT(fw.machine().now(), milliseconds(250));
  EXPECT_NE(fw.board().watchdog().peek(kT3staOffset, 2) & kT3staIrq, 0u);
  EXPECT_EQ(fw.machine().reset_count(), resets);
  for (const auto& line : parse_report_lines(fw.board().terminal().received())) {
    EXPECT_TRUE(line.has_value());
  }
}

// What the far end may do on the receive line P0.1 while the firmware reports. Nothing received
// is used, but each of these raises a UART interrupt of its own.
struct Disturbance {
  const char* name;
  void (*apply)(FirmwareOnBoard& fw);
};

const Disturbance kDisturbances[] = {
    {"characters typed on the terminal",
     [](FirmwareOnBoard& fw) { fw.board().terminal().send("status?\r"); }},
    {"a break: the line held low for 5 ms",
     [](FirmwareOnBoard& fw) {
       fw.board().pins().drive_external(SerialTerminal::kChipRx, false);
       fw.run_for(milliseconds(5));
       fw.board().pins().drive_external(SerialTerminal::kChipRx, true);
     }},
};

TEST(EndToEnd, TrafficOnTheReceiveLineNeitherStopsNorCorruptsTheLines) {
  for (const auto& d : kDisturbances) {
    SCOPED_TRACE(d.name);
    FirmwareOnBoard fw;
    fw.board().converter().set_input(parse_input_source("ramp:0x10:0x3FFF0:50ms", kDefaultVref, 3));
    ReadConversions reads(fw.board());
    ASSERT_TRUE(fw.run_until_lines(1));
    fw.run_for(milliseconds(3));  // into the second line
    d.apply(fw);
    ASSERT_TRUE(fw.run_until_lines(5)) << fw.board().terminal().received();

    const auto lines = parse_report_lines(fw.board().terminal().received());
    ASSERT_GE(reads.codes().size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE("line " + std::to_string(k));
      ASSERT_TRUE(lines[k].has_value()) << fw.board().terminal().received();
      EXPECT_EQ(*lines[k], reads.codes()[k]);
    }
  }
}

}  // namespace
}  // namespace velmor::systest
