/*
 * Pairs two streams of events from one board: the converter's callback queues each code it
 * delivers, and the decoder's callback takes the oldest code and compares the received line with
 * the text expected for it. Both callbacks capture this object, so it must not move or go away
 * while they can still run.
 */
#include "reliability/checked_lines.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "board/analog_source.hpp"
#include "board/serial_terminal.hpp"

namespace velmor::reliability {
namespace {

// Bytes of `got` that are missing or differ from `want`, position by position.
std::uint64_t lost_or_altered(std::string_view got, std::string_view want) {
  // Nothing is realigned after a lost byte: "ac" for "abc" matches only at "a" and counts 3 - 1 =
  // 2.
  std::uint64_t same = 0;
  for (std::size_t k = 0; k < std::min(got.size(), want.size()); ++k) same += got[k] == want[k];
  return std::max(got.size(), want.size()) - same;
}

}  // namespace

CheckedLines::CheckedLines(systest::FirmwareOnBoard& fw, std::uint64_t lines, std::uint64_t seed)
    : fw_(fw),
      lines_(lines),
      input_(
          fmt::format("ramp:0x10:0x3FFF0:{}s+noise:0x80", lines * kLineTime / milliseconds(1000))),
      decoder_(fw.board().pins(), SerialTerminal::kChipTx, kBaud) {
  fw_.machine().set_trace_enabled(false);
  Board& board = fw_.board();
  board.converter().set_input(parse_input_source(input_, kDefaultVref, seed));
  board.converter().on_read([this](std::uint32_t code, Tick) { delivered_.push_back(code); });
  decoder_.on_line([this](std::string_view line) {
    const std::string want = delivered_.empty() ? "" : systest::report_line(delivered_.front());
    // A line that comes with no code queued is compared with "", so a spurious line with text
    // counts as damaged.
    if (!delivered_.empty()) delivered_.pop_front();
    ++checked_;
    if (line == want) return;
    ++damaged_;
    bytes_lost_or_altered_ += lost_or_altered(line, want);
    if (first_damaged_.empty()) {
      first_damaged_ = fmt::format("line {}: {:?} for {:?}", checked_, line, want);
    }
  });
}

::testing::AssertionResult CheckedLines::run() {
  Machine& m = fw_.machine();
  const Tick deadline = m.now() + lines_ * kLineTime + milliseconds(100);
  while (decoder_.lines() < lines_ && m.now() < deadline) {
    if (m.run_until(std::min(deadline, m.now() + milliseconds(100))) != StopReason::Deadline) {
      return ::testing::AssertionFailure() << "the run stopped: " << fw_.where();
    }
  }
  // Running out of time also ends here, so success alone does not mean that all the lines came.
  return ::testing::AssertionSuccess();
}

}  // namespace velmor::reliability
