/*
 * Runs a scenario's steps one after another on a live board. advance() calls begin() for each
 * step: true means it was done at once, false that it waits or has failed. A waiting step is
 * finished when a scheduled event or a byte, pin, reset or sent callback calls step_done(), which
 * moves on to the next; fail() or running out of steps sets ended_ and reports once. The waits
 * share unread_, the TX bytes not yet consumed, and start() has to be called to set it all going.
 */
#include "scenario/scenario_runner.hpp"

#include <fmt/format.h>

#include "core/time_text.hpp"
#include "scenario/quote.hpp"
#include "scenario/report_line.hpp"

namespace velmor::scenario {
namespace {

// Bytes kept for wait-serial and expect-serial; older ones are dropped.
constexpr std::size_t kUnreadLimit = 64 * 1024;
// A line longer than this is no report line; only its start is kept.
constexpr std::size_t kLineLimit = 256;
// How much of what was received a failure message shows.
constexpr std::size_t kShownBytes = 60;

// Builds one visitor from several lambdas; the std::visit in begin() then compiles only if each
// step type in Action has a lambda to take it.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// "20ms", "250us", or seconds to the tick.
std::string shown_time(Tick t) {
  if (t % milliseconds(1) == 0) return fmt::format("{}ms", t / milliseconds(1));
  if (t % microseconds(1) == 0) return fmt::format("{}us", t / microseconds(1));
  return format_seconds(t);
}

std::string last_bytes(const std::string& s) {
  if (s.empty()) return "nothing";
  if (s.size() <= kShownBytes) return quoted(s);
  return "..." + quoted(std::string_view(s).substr(s.size() - kShownBytes));
}

std::string codes(const ExpectLine& e) {
  return e.exact ? fmt::format("code 0x{:X}", e.min)
                 : fmt::format("a code from 0x{:X} to 0x{:X}", e.min, e.max);
}

}  // namespace

ScenarioRunner::ScenarioRunner(Board& board, Scenario scenario, InputFactory make_input,
                               Report report)
    : board_(board),
      scenario_(std::move(scenario)),
      make_input_(std::move(make_input)),
      report_(std::move(report)) {
  byte_listener_ = board_.terminal().on_byte([this](std::uint8_t byte, Tick) { on_byte(byte); });
  pin_watcher_ =
      board_.pins().watch([this](PinId pin, bool level, PinTime) { on_pin(pin, level); });
  // The machine keeps its reset listeners for good; this one goes quiet with the runner.
  board_.machine().on_reset([this, alive = std::weak_ptr<bool>(alive_)](ResetCause) {
    if (!alive.expired()) on_reset();
  });
}

ScenarioRunner::~ScenarioRunner() {
  board_.terminal().remove_listener(byte_listener_);
  board_.pins().unwatch(pin_watcher_);
  board_.machine().scheduler().cancel(event_);
  board_.machine().scheduler().cancel(timeout_event_);
}

void ScenarioRunner::start() {
  // Taken before the first step, so that the resets an expect-summary sees include those the
  // scenario itself asks for.
  resets_at_start_ = board_.machine().reset_count();
  advance();
}

std::string ScenarioRunner::current_step() const {
  if (current_ >= scenario_.steps.size()) return "";
  const Step& s = scenario_.steps[current_];
  return fmt::format("step {} (line {}, {})", s.number, s.position.line, s.kind);
}

void ScenarioRunner::advance() {
  while (!ended_ && current_ < scenario_.steps.size()) {
    if (!begin(scenario_.steps[current_])) {
      waiting_ = !ended_;  // a check that failed at once has ended the scenario
      return;
    }
    ++current_;
  }
  if (!ended_) {
    ended_ = RunEnd{EndKind::ScenarioPassed, ""};
    report_(*ended_);
  }
}

// Timers, waiting_ and current_ are settled before advance(), because the next step may store new
// timers in the same members and would lose them to a later cancel.
void ScenarioRunner::step_done() {
  Scheduler& scheduler = board_.machine().scheduler();
  scheduler.cancel(timeout_event_);
  scheduler.cancel(event_);
  waiting_ = false;
  ++current_;
  advance();
}

void ScenarioRunner::fail(std::string what) {
  if (ended_) return;
  // current_ is left on the failed step, so current_step() names that step here and afterwards.
  ended_ = RunEnd{EndKind::ScenarioFailed, fmt::format("{}: {}", current_step(), what)};
  waiting_ = false;
  board_.machine().scheduler().cancel(timeout_event_);
  board_.machine().scheduler().cancel(event_);
  report_(*ended_);
}

void ScenarioRunner::arm_timeout(Tick timeout, std::function<void()> on_timeout) {
  timeout_event_ = board_.machine().scheduler().schedule_in(timeout, std::move(on_timeout));
}

bool ScenarioRunner::begin(const Step& step) {
  Scheduler& scheduler = board_.machine().scheduler();
  return std::visit(
      Overloaded{
          [&](const Delay& d) {
            event_ = scheduler.schedule_in(d.time, [this] { step_done(); });
            return false;
          },
          [&](const WaitSerial& w) {
            // The text may have come before this step began. What follows it is kept for the next
            // wait: with "ab OK cd" unread, a wait for "OK" erases 5 bytes and leaves " cd".
            if (const auto at = unread_.find(w.text); at != std::string::npos) {
              unread_.erase(0, at + w.text.size());
              return true;
            }
            // The callback holds a reference into scenario_.steps, so that list must not change
            // while a step waits.
            arm_timeout(w.timeout, [this, &w] {
              fail(fmt::format("expected {} within {}, saw {}", quoted(w.text),
                               shown_time(w.timeout), last_bytes(unread_)));
            });
            return false;
          },
          [&](const ExpectSerial& e) {
            // Nothing is erased, so several of these steps can match within the same bytes, in
            // whatever order.
            if (unread_.find(e.text) != std::string::npos) return true;
            fail(fmt::format("expected {} since the last wait, saw {}", quoted(e.text),
                             last_bytes(unread_)));
            return false;
          },
          [&](const WriteSerial& w) {
            board_.terminal().send(w.bytes);
            return when_sent();
          },
          [&](const SerialBreak& b) {
            board_.terminal().send_break(b.time);
            return when_sent();
          },
          [&](const SetInput& s) {
            board_.converter().set_input(make_input_(s.source));
            return true;
          },
          [&](const Reset&) {
            board_.machine().request_reset(ResetCause::External);
            return false;  // done when the chip has reset, at the next instruction boundary
          },
          [&](const WaitPin& w) {
            if (board_.pins().level(w.pin.id) == w.value) {
              unread_.clear();
              return true;
            }
            arm_timeout(w.timeout, [this, &w] {
              fail(fmt::format("expected {} to be {} within {}, it stayed {}", w.pin.name,
                               int{w.value}, shown_time(w.timeout), int{!w.value}));
            });
            return false;
          },
          [&](const ExpectPin& e) {
            const bool level = board_.pins().level(e.pin.id);
            if (level == e.value) return true;
            fail(fmt::format("expected {} to be {}, it is {}", e.pin.name, int{e.value},
                             int{level}));
            return false;
          },
          [&](const ExpectLine& e) {
            // A line already begun is not judged: if part of one has come, its end just clears
            // this flag and the line after it is the one compared.
            skip_line_ = !line_.empty();
            arm_timeout(e.timeout, [this, &e] {
              fail(fmt::format("expected a line with {} within {}, no whole line came", codes(e),
                               shown_time(e.timeout)));
            });
            return false;
          },
          [&](const ExpectSummary& e) {
            for (const auto& [name, value] : e.counters) {
              const std::uint64_t seen = counter(name);
              if (seen != value) {
                fail(fmt::format("expected {} {}, saw {}", name, value, seen));
                return false;
              }
            }
            return true;
          },
      },
      step.action);
}

bool ScenarioRunner::when_sent() {
  if (!board_.terminal().sending()) return true;
  // Remembers which step asked, so a callback that arrives after that step is over can't finish a
  // later one.
  const std::size_t index = current_;
  board_.terminal().when_sent([this, index] {
    if (!ended_ && current_ == index) step_done();
  });
  return false;
}

void ScenarioRunner::on_byte(std::uint8_t byte) {
  ++bytes_;
  const char c = static_cast<char>(byte);
  unread_.push_back(c);
  if (unread_.size() > kUnreadLimit) unread_.erase(0, unread_.size() - kUnreadLimit);
  if (line_.size() < kLineLimit) line_.push_back(c);
  if (c == '\n') {
    ++lines_;
    // line_ is emptied before on_line(), which may begin another expect-line step; were the old
    // line still there, that step would skip the next whole line.
    const std::string line = std::move(line_);
    line_.clear();
    on_line(line);
  }
  if (!waiting_ || ended_) return;
  const Step& step = scenario_.steps[current_];
  // Looking at the end is enough: begin() has searched what was there before, so a new match can
  // appear only where the latest byte completes it.
  if (const auto* w = std::get_if<WaitSerial>(&step.action); w && unread_.ends_with(w->text)) {
    unread_.clear();
    step_done();
  }
}

void ScenarioRunner::on_line(const std::string& line) {
  if (!waiting_ || ended_) return;
  const auto* e = std::get_if<ExpectLine>(&scenario_.steps[current_].action);
  if (!e) return;
  if (skip_line_) {
    skip_line_ = false;
    return;
  }
  const auto code = report_line_code(line);
  // The first whole line decides: a line of another form has no code and fails the step like a
  // code out of range, without waiting for the timeout.
  if (code && *code >= e->min && *code <= e->max) {
    unread_.clear();  // the line ends what this wait has read
    step_done();
    return;
  }
  fail(fmt::format("expected a line with {}, saw {}", codes(*e), quoted(line)));
}

void ScenarioRunner::on_reset() {
  // waiting_ is tested first because it implies that current_ is a valid index. A reset of
  // whatever cause finishes the step.
  if (waiting_ && !ended_ && std::holds_alternative<Reset>(scenario_.steps[current_].action)) {
    unread_.clear();  // what came before the reset satisfies no wait after it
    step_done();
  }
}

void ScenarioRunner::on_pin(PinId pin, bool level) {
  if (!waiting_ || ended_) return;
  const auto* w = std::get_if<WaitPin>(&scenario_.steps[current_].action);
  if (w && w->pin.id == pin && level == w->value) {
    unread_.clear();
    step_done();
  }
}

// Lines and bytes count from the runner's construction and resets from start(), while the rest is
// read from the board. A lockup shows as one fault.
std::uint64_t ScenarioRunner::counter(std::string_view name) const {
  if (name == "lines") return lines_;
  if (name == "bytes-sent") return bytes_;
  if (name == "framing-errors") return board_.terminal().framing_errors();
  if (name == "conversions") return board_.converter().reads();
  if (name == "timing-violations") return board_.converter().timing_violations();
  if (name == "resets") return board_.machine().reset_count() - resets_at_start_;
  if (name == "faults") return board_.machine().lockup() ? 1 : 0;
  return 0;
}

}  // namespace velmor::scenario
