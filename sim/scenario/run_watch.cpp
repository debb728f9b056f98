/*
 * Turns the bytes a board sends on TX and the passing of simulated time into reports of how the
 * checks ended. Construction subscribes to the terminal and schedules the deadlines; after that
 * on_byte() feeds the text matcher and pushes the stall deadline back, while scheduled events call
 * end(). A failure is reported once and silences the rest through failed_, whereas finding the
 * expected texts leaves the other checks running.
 */
#include "scenario/run_watch.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/time_text.hpp"
#include "scenario/quote.hpp"
#include "scenario/scenario.hpp"

namespace velmor::scenario {

const char* stopped_by_name(EndKind kind) {
  switch (kind) {
    case EndKind::ExpectText:
      return "expect-text";
    case EndKind::FailText:
      return "fail-text";
    case EndKind::Timeout:
      return "timeout";
    case EndKind::Stall:
      return "stall";
    case EndKind::ScenarioPassed:
      return "scenario";
    case EndKind::ScenarioFailed:
      return "scenario-failed";
  }
  return "?";
}

RunWatch::RunWatch(Board& board, const RunChecks& checks, Report report)
    : board_(board),
      checks_(checks),
      text_(checks.expect_text, checks.fail_text),
      report_(std::move(report)) {
  Scheduler& scheduler = board_.machine().scheduler();
  listener_ =
      board_.terminal().on_byte([this](std::uint8_t byte, Tick when) { on_byte(byte, when); });
  if (checks_.timeout) {
    // The time-out is an absolute tick, while the default deadline below counts from now and is
    // armed only without a time-out.
    timeout_event_ = scheduler.schedule_at(*checks_.timeout, [this] { end(EndKind::Timeout, ""); });
  } else if (expecting()) {
    expect_deadline_ = scheduler.schedule_at(scheduler.now() + kDefaultWaitTimeout,
                                             [this] { end(EndKind::Timeout, ""); });
  }
  arm_stall(scheduler.now());
  if (checks_.stall) {
    board_.machine().add_access_observer(
        [this, alive = std::weak_ptr<bool>(alive_)](const BusAccess& access) {
          // The test of alive must come first: once the watch is gone, the next line would touch
          // members that no longer exist.
          if (alive.expired() || access.write || access.from_alias) return;
          recent_reads_[reads_seen_++ % kRecentReads] = access.address;
        });
  }
}

std::vector<std::uint32_t> RunWatch::recent_device_reads() const {
  std::vector<std::uint32_t> reads;
  const std::size_t count = std::min(reads_seen_, kRecentReads);
  // Walks the ring from the oldest kept read: after 11 reads count is 8, so n runs from 3 to 10
  // and the slots come as 3 to 7, then 0 to 2.
  for (std::size_t n = reads_seen_ - count; n < reads_seen_; ++n) {
    reads.push_back(recent_reads_[n % kRecentReads]);
  }
  return reads;
}

RunWatch::~RunWatch() {
  board_.terminal().remove_listener(listener_);
  board_.machine().scheduler().cancel(timeout_event_);
  board_.machine().scheduler().cancel(stall_event_);
  board_.machine().scheduler().cancel(expect_deadline_);
}

void RunWatch::arm_stall(Tick from) {
  if (!checks_.stall) return;
  Scheduler& scheduler = board_.machine().scheduler();
  // The old event has to go, or it would fire at the earlier byte's deadline although TX has been
  // active since.
  scheduler.cancel(stall_event_);
  stall_event_ = scheduler.schedule_at(from + *checks_.stall, [this] {
    end(EndKind::Stall, fmt::format("nothing sent for {}", format_seconds(*checks_.stall)));
  });
}

void RunWatch::on_byte(std::uint8_t byte, Tick when) {
  if (failed_) return;
  arm_stall(when);
  switch (text_.feed(static_cast<char>(byte))) {
    case TextWatch::Seen::AllExpected:
      board_.machine().scheduler().cancel(expect_deadline_);
      report_(RunEnd{EndKind::ExpectText, ""});
      break;
    case TextWatch::Seen::Forbidden:
      end(EndKind::FailText, quoted(text_.forbidden_seen()) + " was sent");
      break;
    case TextWatch::Seen::Nothing:
      break;
  }
}

void RunWatch::end(EndKind kind, std::string message) {
  if (failed_) return;
  failed_ = true;
  report_(RunEnd{kind, std::move(message)});
}

}  // namespace velmor::scenario
