// Runs a scenario's steps in order on a board, on simulated time. Everything happens in the
// board's own callbacks (bytes from TX, pin changes, scheduler events), so a step acts at its
// exact tick, the same with or without a debugger attached. When the last step has passed or
// one has failed, the runner records how it ended and reports it to the run's verdict.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/analog_source.hpp"
#include "board/board.hpp"
#include "scenario/run_end.hpp"
#include "scenario/scenario.hpp"

namespace velmor::scenario {

class ScenarioRunner {
 public:
  // Turns a set-input source into the converter's input (with the run's reference and seed).
  using InputFactory = std::function<std::unique_ptr<AnalogSource>(std::string_view source)>;

  using Report = std::function<void(const RunEnd&)>;

  ScenarioRunner(Board& board, Scenario scenario, InputFactory make_input, Report report);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Begins the first step now.
  void start();
  const std::optional<RunEnd>& ended() const { return ended_; }
  // "step 3 (line 7, wait-serial)": the step in progress, for a run that ended before it did.
  std::string current_step() const;

 private:
  // Begins the current step; true when it is done at once.
  bool begin(const Step& step);
  void advance();
  void step_done();
  void fail(std::string what);
  // The serial steps are done once the line has carried everything queued.
  bool when_sent();
  void arm_timeout(Tick timeout, std::function<void()> on_timeout);
  void on_byte(std::uint8_t byte);
  void on_line(const std::string& line);
  void on_pin(PinId pin, bool level);
  void on_reset();
  std::uint64_t counter(std::string_view name) const;

  Board& board_;
  Scenario scenario_;
  InputFactory make_input_;
  Report report_;
  std::size_t current_ = 0;
  bool waiting_ = false;  // the current step waits for a byte, a line, a pin or an event
  std::optional<RunEnd> ended_;

  int byte_listener_ = 0, pin_watcher_ = 0;
  Scheduler::EventId event_ = 0, timeout_event_ = 0;

  // What came on TX: since the last wait-serial matched, the line being received, counts.
  std::string unread_;
  std::string line_;
  bool skip_line_ = false;  // expect-line began inside this line: it is not whole
  std::uint64_t lines_ = 0, bytes_ = 0;
  unsigned resets_at_start_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmor::scenario
