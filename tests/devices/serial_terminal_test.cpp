#include "board/serial_terminal.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "rig.hpp"

namespace velmor::test {
namespace {

constexpr PinId kTx = SerialTerminal::kChipTx;
constexpr PinId kRx = SerialTerminal::kChipRx;

// Drives a frame onto P0.2 from outside, bit by bit, `bit` ticks each.
void drive_frame(Rig& rig, std::uint32_t bits, int count, Tick bit) {
  for (int i = 0; i < count; ++i) {
    rig.pins.drive_external(kTx, (bits >> i) & 1);
    rig.run_for(bit);
  }
  rig.pins.drive_external(kTx, true);
}

TEST(SerialTerminal, DecodesFramesAndCountsALowStopBitAsFramingError) {
  Rig rig;
  SerialTerminal term(rig.pins, rig.scheduler);
  rig.pins.drive_external(kTx, true);
  std::vector<std::pair<std::uint8_t, Tick>> got;
  term.on_byte([&](std::uint8_t b, Tick when) { got.emplace_back(b, when); });
  const Tick bit = 1667;
  const Tick t0 = rig.scheduler.now();
  drive_frame(rig, 0x41u << 1 | 1u << 9, 10, bit);  // 'A', stop bit high
  rig.run_for(bit);
  drive_frame(rig, 0x42u << 1, 10, bit);  // 'B' with a low stop bit
  rig.run_for(5 * bit);
  EXPECT_EQ(term.received(), "AB");
  EXPECT_EQ(term.framing_errors(), 1u);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second, t0 + 19 * 16'000'000ull / 19200) << "at the middle of the stop bit";
}

// A listener may add and remove listeners while a byte is told: one removed hears no more,
// one added hears the bytes after this one.
// A long run's terminal tells its listeners and keeps nothing: its memory stays flat.
TEST(SerialTerminal, KeepsNothingWhenToldNotToAndStillTellsItsListeners) {
  Rig rig;
  SerialTerminal term(rig.pins, rig.scheduler);
  rig.pins.drive_external(kTx, true);
  term.keep_received(false);
  std::string told;
  term.on_byte([&](std::uint8_t b, Tick) { told.push_back(static_cast<char>(b)); });
  const Tick bit = 1667;
  drive_frame(rig, 0x41u << 1 | 1u << 9, 10, bit);
  rig.run_for(2 * bit);
  EXPECT_EQ(told, "A");
  EXPECT_TRUE(term.received().empty());
}

TEST(SerialTerminal, ListenersAddedOrRemovedByAListenerTakeEffectFromTheNextByte) {
  Rig rig;
  SerialTerminal term(rig.pins, rig.scheduler);
  rig.pins.drive_external(kTx, true);
  std::string heard;
  int second = 0;
  term.on_byte([&](std::uint8_t b, Tick) {
    heard += "1:" + std::string(1, char(b)) + " ";
    if (second == 0) return;
    term.remove_listener(second);
    second = 0;
    term.on_byte([&](std::uint8_t b, Tick) { heard += "3:" + std::string(1, char(b)) + " "; });
  });
  second =
      term.on_byte([&](std::uint8_t b, Tick) { heard += "2:" + std::string(1, char(b)) + " "; });
  const Tick bit = 1667;
  drive_frame(rig, 0x41u << 1 | 1u << 9, 10, bit);
  rig.run_for(bit);
  drive_frame(rig, 0x42u << 1 | 1u << 9, 10, bit);
  rig.run_for(5 * bit);
  EXPECT_EQ(heard, "1:A 1:B 3:B ");
}

TEST(SerialTerminal, SendsFramesOnP01AtItsRateAndIdlesHigh) {
  Rig rig;
  SerialTerminal term(rig.pins, rig.scheduler);
  EXPECT_TRUE(rig.pins.level(kRx));
  PinRecorder rx(rig.pins, kRx);
  term.set_format({19200, 7, 'E', 2});
  term.send(0x55);  // 7 bits 1010101 LSB first, even parity 0, two stop bits
  rig.run_for(20000);
  EXPECT_FALSE(term.sending());
  EXPECT_TRUE(rig.pins.level(kRx));
  // start 0, data 1 0 1 0 1 0 1, parity 0, stop 1 1: an edge at each of the first 10 bits.
  ASSERT_EQ(rx.edges.size(), 10u);
  for (std::size_t i = 0; i < rx.edges.size(); ++i) {
    EXPECT_EQ(rx.edges[i].when, i * 16'000'000ull / 19200) << i;
    EXPECT_EQ(rx.edges[i].level, i % 2 == 1) << i;
  }
}

TEST(SerialTerminal, ABreakHoldsP01LowInTurnThenOneBitIdleAndTellsWhenAllIsSent) {
  Rig rig;
  SerialTerminal term(rig.pins, rig.scheduler);
  PinRecorder rx(rig.pins, kRx);
  const auto half_bits = [](Tick n) { return n * 16'000'000ull / 19200; };
  Tick sent_at = 0;
  term.send(0xFF);  // start bit only: one low bit, then high
  term.send_break(milliseconds(5));
  term.send(0xFF);
  term.when_sent([&] { sent_at = rig.scheduler.now(); });
  rig.run_for(milliseconds(10));
  // start (0), data and stop (1), break (0) after the first frame, idle (1) after the break,
  // then the second frame's start bit one bit time later.
  ASSERT_EQ(rx.edges.size(), 6u);
  const Tick break_at = half_bits(20);
  EXPECT_EQ(rx.edges[2].when, break_at);
  EXPECT_FALSE(rx.edges[2].level);
  EXPECT_EQ(rx.edges[3].when, break_at + milliseconds(5));
  EXPECT_EQ(rx.edges[4].when, break_at + milliseconds(5) + half_bits(2));
  EXPECT_EQ(sent_at, rx.edges[4].when + half_bits(20));
  bool at_once = false;
  term.when_sent([&] { at_once = true; });
  EXPECT_TRUE(at_once) << "nothing queued: called at once";
}

TEST(SerialTerminal, RefusesFormatsItCannotUse) {
  Rig rig;
  SerialTerminal term(rig.pins, rig.scheduler);
  for (SerialFormat f : {SerialFormat{0, 8, 'N', 1}, SerialFormat{9600, 9, 'N', 1},
                         SerialFormat{9600, 8, 'X', 1}, SerialFormat{9600, 8, 'N', 3}}) {
    EXPECT_THROW(term.set_format(f), std::invalid_argument);
  }
  EXPECT_EQ(term.format().baud, 9600u);
}

}  // namespace
}  // namespace velmor::test
