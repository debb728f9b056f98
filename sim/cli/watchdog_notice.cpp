/*
 * Tells one watchdog reset per run, found by comparing the watchdog's feed and control-write
 * counters with the values kept from the reset before.
 */
#include "cli/watchdog_notice.hpp"

#include <fmt/format.h>

#include "core/time_text.hpp"

namespace velmor::cli {

std::string watchdog_reset_notice(Tick at, bool untouched) {
  return fmt::format(
      "the watchdog reset the chip at {} of simulated time: the image {}; later resets are "
      "counted in the summary",
      format_seconds(at),
      untouched ? "neither fed nor disabled the watchdog" : "did not feed the watchdog in time");
}

WatchdogNotice::WatchdogNotice(Board& board, std::function<void(const std::string&)> tell)
    : board_(board),
      tell_(std::move(tell)),
      feeds_(board.watchdog().feeds()),
      control_writes_(board.watchdog().control_writes()) {
  board_.machine().on_reset([this](ResetCause cause) { on_reset(cause); });
}

void WatchdogNotice::on_reset(ResetCause cause) {
  const Watchdog& w = board_.watchdog();
  // Both counters unchanged means the image did neither. They are stored again before the early
  // return, so a reset of another cause, or one no longer told, still starts a new comparison.
  const bool untouched = w.feeds() == feeds_ && w.control_writes() == control_writes_;
  feeds_ = w.feeds();
  control_writes_ = w.control_writes();
  if (cause != ResetCause::Watchdog || told_) return;
  told_ = true;
  tell_(watchdog_reset_notice(board_.machine().now(), untouched));
}

}  // namespace velmor::cli
