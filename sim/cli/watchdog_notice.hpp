// The first reset by the watchdog in a run is told on stderr, with the simulated time and what
// the image did with the watchdog since the reset before: a test image that neither feeds nor
// disables it is reset about every 32 s and starts over, as the chip does. Later resets are
// counted in the summary's resets line only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "board/board.hpp"

namespace velmor::cli {

// The line (without "velmor-sim: " in front) for a watchdog reset at `at`; `untouched`: the
// image wrote neither T3CON nor the feed key to T3CLRI since the reset before.
std::string watchdog_reset_notice(Tick at, bool untouched);

class WatchdogNotice {
 public:
  // Listens to the board's resets for its lifetime, which must not end before the board's.
  WatchdogNotice(Board& board, std::function<void(const std::string&)> tell);

 private:
  void on_reset(ResetCause cause);

  Board& board_;
  std::function<void(const std::string&)> tell_;
  std::uint64_t feeds_ = 0, control_writes_ = 0;  // at the last reset
  bool told_ = false;
};

}  // namespace velmor::cli
