// --exact: a second board runs the same firmware with the same input every cycle (no idle
// fast-forward), in lockstep with the board of the run; where the two part, the run ends with
// one line naming the simulated time and what differs. Idle fast-forward promises that it
// changes nothing but speed; this is how a user checks it on their own firmware.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "board/analog_source.hpp"
#include "board/board.hpp"

namespace velmor::cli {

class ExactCheck {
 public:
  // Loads `firmware` (already loaded once, so it loads) and stops at the `lines`th line feed,
  // as the run does. With the run's semihosting, whose console this board keeps silent: what
  // it reads is what the run's console read (console_input).
  ExactCheck(const std::string& firmware, std::unique_ptr<AnalogSource> input, double vref,
             std::optional<SemihostingSettings> semihosting, std::optional<std::uint64_t> lines);

  // What the run's program read from its console, for this board's to read in turn.
  void console_input(std::string text) { typed_.push_back(std::move(text)); }

  // Runs the second board to the tick the run stands at, and compares; the difference, if any.
  std::optional<std::string> follow(Machine& run, std::uint64_t bytes_sent);
  void reset(ResetCause cause) { board_.reset(cause); }

 private:
  Board board_;
  std::uint64_t bytes_ = 0, lines_ = 0;
  std::deque<std::string> typed_;
};

}  // namespace velmor::cli
