// The run loop: the only owner of time, instruction counts and idle time. Each round fires the
// events that are due, takes a pending exception, and runs the core up to the next horizon (the
// deadline, the next event, the instruction limit); what the core stopped on (cpu::Exit) is
// handed to the exception model, the idle skipper or the debugger, and decides whether the
// run goes on. The core counts the instructions; a slice's time is its count times the ticks
// an instruction takes.
//
// In a proven idle loop (core/idle_skipper.hpp) time moves from event to event without the
// core: the instructions are counted as they pass, and the part of a round the last event fell
// in is owed to the core. The core is only observed when something needs it: an exception to
// take, a stop, a reset, the end of the run, a register read or write, a debugger's change,
// a change of clock. Each of these first runs the owed instructions (catch_up), uncounted; a
// round leaves the loop as it found it, so running them late gives the very registers and
// counts that running them before each event would have.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/machine.hpp"
#include "core/peripheral_bus.hpp"
#include "cpu/cpu.hpp"

namespace velmor {

class RunLoop {
 public:
  explicit RunLoop(Machine::Impl& machine);

  StopReason run(Tick deadline, std::uint64_t max_instructions, bool step);
  // Runs on the core the instructions of a proven idle loop that were counted but not run
  // (see skip_idle_time), so that the registers are where the counts say. Call before
  // anything reads the core or changes what a proven loop would notice; nothing when none
  // are owed.
  void catch_up() {
    if (owed_ != 0) run_owed();
  }

  // The time now: inside a slice, the tick of the instruction making an access.
  Tick now() const {
    return in_slice_ ? slice_start_ + cpu_.executed() * ticks_per_instruction_ : scheduler_.now();
  }
  std::uint64_t instructions() const;
  Tick idle_ticks() const { return idle_; }
  // Inline, as the two below: every device access comes through them.
  AccessContext begin_access() {
    const cpu::Cpu::AccessPoint at = cpu_.access_point();
    const Tick tick =
        in_slice_ ? slice_start_ + at.executed * ticks_per_instruction_ : scheduler_.now();
    scheduler_.advance_to(tick);
    scheduler_.fire_quiet_due();  // what the access may see of them, it sees
    return {tick, at.pc};
  }
  // After a device access: an event scheduled sooner, or a change of what is taken next
  // (`state_changed`), ends the slice in time.
  void end_access(bool state_changed) {
    if (!in_slice_) return;
    // A stop asked for by what the access did (an observer of the bus, a device) ends the
    // slice after this instruction.
    if (state_changed || stop_requested_.load(std::memory_order_relaxed)) {
      end_slice_after_this_instruction();
      return;
    }
    // A device may have scheduled an event sooner than the slice would end.
    auto next = scheduler_.next_loud_event();
    if (next && *next <= slice_last_tick_) end_slice_at(*next);
  }
  void end_slice_after_this_instruction();
  // The core's exception return (cpu::SystemBus::exception_return), made at once: the slice
  // goes on from the return address unless the run loop must look first (a stop, a reset, an
  // exception to take, a lockup), as it would between two slices.
  cpu::SystemBus::Return return_in_slice(std::uint32_t exc_return, std::uint32_t pc);

  void set_ticks_per_instruction(unsigned ticks);
  unsigned ticks_per_instruction() const { return ticks_per_instruction_; }
  void request_stop() { stop_requested_.store(true, std::memory_order_relaxed); }
  void request_reset(ResetCause cause);
  // The core stepped over a breakpoint it stopped on when the run resumes (see cpu::Cpu::run).
  void forget_resume() { resume_ = false; }
  void wake() { sleeping_ = false; }

 private:
  void run_owed();
  std::optional<StopReason> run_slice(std::uint64_t budget);
  // The instructions the next slice from `now` may run: up to the next event, the deadline or
  // the instruction limit.
  std::uint64_t slice_budget(Tick now, Tick deadline, std::uint64_t instruction_limit) const;
  // Ends the slice once `count` of its instructions have run (never before the running one).
  void limit_slice(std::uint64_t count);
  // Ends the slice with the instruction an event at `tick` comes after.
  void end_slice_at(Tick tick);
  std::optional<StopReason> on_exit(const cpu::Exit& exit);
  std::optional<StopReason> on_bkpt(std::uint32_t pc);
  std::optional<StopReason> idle_in_lockup(Tick deadline, bool counting_instructions);
  std::optional<StopReason> sleep_until_woken(Tick deadline);
  StopReason run_until(Tick deadline, std::uint64_t max_instructions, bool step);
  bool skip_idle_time(Tick deadline, std::uint64_t instruction_limit);
  bool take_known_probe(Tick deadline, std::uint64_t instruction_limit);
  // Something asked for needs the core where it stands: an idle skip or a known probe waits.
  bool core_needed_now() const;
  bool take_stop_request();  // a stop asked for, now taken
  // Time passes without instructions: idle time, and the recorder's too.
  void pass_idle(Tick from, Tick to);
  void use_ticks_per_instruction(unsigned ticks);

  Machine::Impl& m_;
  // Of the parts of m_, the two each device access asks.
  Scheduler& scheduler_;
  cpu::Cpu& cpu_;
  unsigned ticks_per_instruction_ = 1;
  std::optional<unsigned> pending_ticks_per_instruction_;
  std::uint64_t instructions_ = 0;
  // Instructions of the proven idle loop counted in instructions_ but not yet run on the core:
  // less than a round, run by catch_up.
  std::uint64_t owed_ = 0;
  Tick idle_ = 0;
  bool in_slice_ = false;
  Tick slice_start_ = 0;
  std::uint64_t slice_budget_ = 0;  // the core's budget for the slice, as lowered so far
  // The tick of the slice's last instruction: an event at or before it lowers the budget.
  Tick slice_last_tick_ = 0;
  bool resume_ = false;    // the run resumes on the breakpoint it stopped at
  bool sleeping_ = false;  // after WFI, until an interrupt that would preempt is pending
  std::atomic<bool> stop_requested_{false};
  std::optional<ResetCause> reset_request_;

};

}  // namespace velmor
