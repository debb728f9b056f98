// The checks of the command line on a running board: texts expected or forbidden on the
// UART's TX, a time-out and a stall limit, all on simulated time. Each reports how it ended
// to the run's verdict, which decides whether that ends the run; the checks that pass unless
// they fire (fail text, time-out, stall) keep watching after the expected texts have come.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "scenario/run_end.hpp"
#include "scenario/text_watch.hpp"

namespace velmor::scenario {

struct RunChecks {
  std::vector<std::string> expect_text;
  std::vector<std::string> fail_text;
  std::optional<Tick> timeout;  // from the start of the run
  std::optional<Tick> stall;    // since the last byte on TX (or the start)
  bool any() const { return !expect_text.empty() || !fail_text.empty() || timeout || stall; }
};

class RunWatch {
 public:
  using Report = std::function<void(const RunEnd&)>;

  // Without a time-out the expected texts give up after kDefaultWaitTimeout, as a scenario's
  // waits do.
  RunWatch(Board& board, const RunChecks& checks, Report report);
  ~RunWatch();
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

  // An --expect-text has not appeared yet.
  bool expecting() const { return text_.waiting_for_expected(); }
  const std::string& next_expected() const { return text_.next_expected(); }
  // With a stall limit: the addresses of the last device register reads, oldest first, for
  // describe_wait_site().
  std::vector<std::uint32_t> recent_device_reads() const;

 private:
  void on_byte(std::uint8_t byte, Tick when);
  void arm_stall(Tick from);
  void end(EndKind kind, std::string message);

  Board& board_;
  RunChecks checks_;
  TextWatch text_;
  int listener_ = 0;
  Report report_;
  Scheduler::EventId timeout_event_ = 0, stall_event_ = 0, expect_deadline_ = 0;
  bool failed_ = false;  // a check has failed: nothing more to report
  static constexpr std::size_t kRecentReads = 8;
  std::array<std::uint32_t, kRecentReads> recent_reads_{};
  std::size_t reads_seen_ = 0;
  // The machine keeps its access observers for good; this one goes quiet with the watch.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmor::scenario
