// A long run with a noisy, slowly changing input: every report line, decoded from the TX pin's
// levels by a receiver of the test's own, carries the code that the converter delivered for
// its conversion, in order, with no byte lost or altered.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>

#include "board/analog_source.hpp"
#include "reliability/campaign.hpp"
#include "reliability/tx_decoder.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::reliability {
namespace {

using systest::FirmwareOnBoard;
using systest::report_line;

constexpr unsigned kBaud = 9600;
constexpr Tick kLineTime = milliseconds(20);  // 19 characters and a conversion, rounded up

// Bytes of `got` that are missing or differ from `want`, position by position.
std::uint64_t bytes_lost_or_altered(std::string_view got, std::string_view want) {
  std::uint64_t same = 0;
  for (std::size_t k = 0; k < std::min(got.size(), want.size()); ++k) same += got[k] == want[k];
  return std::max(got.size(), want.size()) - same;
}

TEST(LongRun, EveryLineFromTheTxPinCarriesItsConversionsCodeInOrder) {
  const std::uint64_t lines = sized<std::uint64_t>(2'000, 100'000);
  FirmwareOnBoard fw;
  Board& board = fw.board();
  fw.machine().set_trace_enabled(false);
  // The ramp crosses the whole range once over the run; the noise moves every code.
  const std::string input =
      fmt::format("ramp:0x10:0x3FFF0:{}s+noise:0x80", lines * kLineTime / milliseconds(1000));
  board.converter().set_input(parse_input_source(input, kDefaultVref, 17));

  std::deque<std::uint32_t> delivered;  // read out of the converter, not yet on the line
  board.converter().on_read([&](std::uint32_t code, Tick) { delivered.push_back(code); });
  std::uint64_t checked = 0, bad_lines = 0, bad_bytes = 0;
  std::string first_bad;
  TxDecoder rx(board.pins(), SerialTerminal::kChipTx, kBaud);
  rx.on_line([&](std::string_view line) {
    const std::string want = delivered.empty() ? "" : report_line(delivered.front());
    if (!delivered.empty()) delivered.pop_front();
    ++checked;
    if (line == want) return;
    ++bad_lines;
    bad_bytes += bytes_lost_or_altered(line, want);
    if (first_bad.empty()) first_bad = fmt::format("line {}: {:?} for {:?}", checked, line, want);
  });

  const HostClock host;
  const Tick deadline = fw.machine().now() + lines * kLineTime + milliseconds(100);
  while (rx.lines() < lines && fw.machine().now() < deadline) {
    ASSERT_EQ(fw.machine().run_until(std::min(deadline, fw.machine().now() + milliseconds(100))),
              StopReason::Deadline)
        << fw.where();
  }

  figure("input", input);
  figure("lines checked", checked);
  figure("lines damaged", bad_lines);
  figure("bytes lost or altered", bad_bytes);
  figure("framing errors", rx.framing_errors());
  figure("simulated time", fmt::format("{:.1f} s", ticks_to_seconds(fw.machine().now())));
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  figure("peak memory", fmt::format("{} MB", peak_memory_kb() / 1024));
  EXPECT_GE(checked, lines) << fw.where();
  EXPECT_EQ(bad_bytes, 0u) << first_bad;
  EXPECT_EQ(bad_lines, 0u) << first_bad;
  EXPECT_EQ(rx.framing_errors(), 0u);
  EXPECT_EQ(board.converter().timing_violations(), 0u);
}

}  // namespace
}  // namespace velmor::reliability
