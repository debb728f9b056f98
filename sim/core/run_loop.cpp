#include "core/run_loop.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/machine_parts.hpp"

namespace velmor {

namespace {

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) {
  return a / b + (a % b != 0);
}

// Bounds one skip when no event and no deadline limit it.
constexpr std::uint64_t kLongestSkip = std::uint64_t{1} << 40;
// Bounds one slice of the core, so that a stop asked for from another thread (a debugger's
// interrupt, Ctrl-C) is seen within about a millisecond of host time.
constexpr std::uint64_t kLongestSlice = std::uint64_t{1} << 20;

}  // namespace

RunLoop::RunLoop(Machine::Impl& machine)
    : m_(machine), scheduler_(machine.scheduler), cpu_(machine.cpu) {}

std::uint64_t RunLoop::instructions() const {
  return instructions_ + (in_slice_ ? m_.cpu.executed() : 0);
}

void RunLoop::end_slice_at(Tick tick) {
  limit_slice(tick > slice_start_ ? ceil_div(tick - slice_start_, ticks_per_instruction_) : 0);
}

cpu::SystemBus::Return RunLoop::return_in_slice(std::uint32_t exc_return, std::uint32_t pc) {
  // As on_exit() does for an exit of this kind. Nothing else a turn looks at can have changed:
  // no time has passed, the slice's budget already ends at the next event, and the return
  // changed the epoch, so no wait loop is proven and none is probed.
  m_.idle.run_ended_elsewhere();
  m_.exceptions.exception_return(exc_return, pc);
  return core_needed_now() ? cpu::SystemBus::Return::EndRun : cpu::SystemBus::Return::GoOn;
}

void RunLoop::end_slice_after_this_instruction() {
  if (in_slice_) limit_slice(m_.cpu.executed() + 1);
}

void RunLoop::limit_slice(std::uint64_t count) {
  // The core leaves its block to take a lower budget: only when the budget does go down.
  if (count >= slice_budget_) return;
  slice_budget_ = std::min(slice_budget_, std::max(count, m_.cpu.executed() + 1));
  slice_last_tick_ = slice_start_ + (slice_budget_ - 1) * ticks_per_instruction_;
  m_.cpu.limit_budget(count);
}

void RunLoop::set_ticks_per_instruction(unsigned ticks) {
  if (ticks == 0) throw std::invalid_argument("an instruction takes at least one tick");
  catch_up();  // the owed instructions take the ticks they were counted at
  if (in_slice_) {
    pending_ticks_per_instruction_ = ticks;
    end_slice_after_this_instruction();
  } else {
    use_ticks_per_instruction(ticks);
  }
}

void RunLoop::use_ticks_per_instruction(unsigned ticks) {
  ticks_per_instruction_ = ticks;
  m_.systick.set_cycle_ticks(ticks);
  if (m_.recorder) m_.recorder->set_ticks_per_instruction(ticks);
}

void RunLoop::pass_idle(Tick from, Tick to) {
  idle_ += to - from;
  if (m_.recorder) m_.recorder->idle(to - from);
  m_.scheduler.advance_to(to);
}

void RunLoop::request_reset(ResetCause cause) {
  reset_request_ = cause;
  end_slice_after_this_instruction();
}

std::optional<StopReason> RunLoop::run_slice(std::uint64_t budget) {
  m_.cpu.set_config({m_.scs.unaligned_traps(), m_.scs.divide_by_zero_traps()});
  const bool proven = m_.idle.proven();
  in_slice_ = true;
  slice_start_ = m_.scheduler.now();
  slice_budget_ = budget;
  slice_last_tick_ = slice_start_ + (budget - 1) * ticks_per_instruction_;
  const cpu::Exit exit = m_.cpu.run(budget, resume_);
  in_slice_ = false;
  resume_ = false;
  instructions_ += exit.executed;
  m_.scheduler.advance_to(slice_start_ + exit.executed * ticks_per_instruction_);
  if (pending_ticks_per_instruction_) {
    use_ticks_per_instruction(*pending_ticks_per_instruction_);
    pending_ticks_per_instruction_.reset();
  }
  if (exit.executed != budget || !m_.idle.still_in_loop(m_.cpu.regs().r[15], m_.map.accesses())) {
    m_.idle.drop();
  } else if (proven) {
    idle_ += exit.executed * ticks_per_instruction_;  // rounds of the idle loop, spun
  }
  return on_exit(exit);
}

std::optional<StopReason> RunLoop::on_exit(const cpu::Exit& exit) {
  cpu::Registers& r = m_.cpu.regs();
  if (exit.kind != cpu::ExitKind::LoopHead) m_.idle.run_ended_elsewhere();
  switch (exit.kind) {
    case cpu::ExitKind::Budget:
    case cpu::ExitKind::Unmask:
      return std::nullopt;
    case cpu::ExitKind::Fault: {
      const bool fetch = exit.fault.kind == cpu::FaultKind::FetchBus ||
                         exit.fault.kind == cpu::FaultKind::FetchNoExecute;
      if (fetch && m_.call_return && exit.fault.pc == *m_.call_return && !r.handler_mode()) {
        return StopReason::Returned;
      }
      m_.exceptions.fault(exit.fault);
      return std::nullopt;
    }
    case cpu::ExitKind::Svc:
      m_.exceptions.supervisor_call(r.r[15] - 2);
      return std::nullopt;
    case cpu::ExitKind::Bkpt:
      return on_bkpt(r.r[15]);
    case cpu::ExitKind::Wfi:
      sleeping_ = true;
      return std::nullopt;
    case cpu::ExitKind::ExceptionReturn:
      m_.exceptions.exception_return(exit.value, m_.cpu.current_pc());
      return std::nullopt;
    case cpu::ExitKind::Breakpoint:
      resume_ = true;
      return StopReason::Breakpoint;
    case cpu::ExitKind::Watchpoint:
      m_.watch_hit = WatchHit{exit.watch.address,
                              exit.watch.write ? WatchKind::Write : WatchKind::Read, exit.watch.pc};
      // The debugger asked for the kind it set: an access watchpoint reports as such.
      for (const auto& w : m_.watchpoints) {
        if (exit.watch.address >= w.address && exit.watch.address - w.address < w.size &&
            w.kind == WatchKind::Access) {
          m_.watch_hit->kind = WatchKind::Access;
        }
      }
      return StopReason::Watchpoint;
    case cpu::ExitKind::LoopHead:
      if (m_.idle.at_loop_head(r, m_.map.accesses(), instructions_) ==
              IdleSkipper::HeadVerdict::HandlerLoop &&
          m_.exceptions.report_handler_loop(r.r[15])) {
        return StopReason::Locked;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<StopReason> RunLoop::on_bkpt(std::uint32_t pc) {
  cpu::Registers& r = m_.cpu.regs();
  const std::uint16_t hw = m_.fetch_halfword(pc).value_or(0);
  if (m_.semihosting && hw == kSemihostingBkpt) {
    // The calls reach flash and SRAM; a block anywhere else is not readable.
    auto inside = [](std::uint32_t at, std::size_t size, std::uint32_t base, std::uint32_t length) {
      return at >= base && at - base <= length && size <= length - (at - base);
    };
    SemihostingMemory memory{
        [this, inside](std::uint32_t at, void* out, std::size_t size) {
          bool readable =
              inside(at, size, kFlashBase, kFlashSize) || inside(at, size, kSramBase, kSramSize);
          return readable && m_.read_mem(at, out, size);
        },
        [this, inside](std::uint32_t at, const void* data, std::size_t size) {
          if (!inside(at, size, kSramBase, kSramSize)) return false;
          std::memcpy(m_.sram.data() + (at - kSramBase), data, size);
          m_.cpu.invalidate(at, static_cast<std::uint32_t>(size));
          return true;
        }};
    auto outcome = m_.semihosting->call(r.r[0], r.r[1], memory, m_.scheduler.now());
    r.r[0] = outcome.r0;
    r.r[15] = pc + 2;
    if (!outcome.exit) return std::nullopt;
    m_.program_exit = outcome.exit;
    return StopReason::Exited;
  }
  // With a debugger attached the core halts on the BKPT; without one it is a HardFault.
  if (m_.halting_debug) return StopReason::Breakpoint;
  m_.exceptions.breakpoint_without_debugger(pc);
  return std::nullopt;
}

// A plain load first: the locked exchange is dear, and almost always there is no request.
inline bool RunLoop::take_stop_request() {
  return stop_requested_.load(std::memory_order_relaxed) &&
         stop_requested_.exchange(false, std::memory_order_relaxed);
}

inline std::uint64_t RunLoop::slice_budget(Tick now, Tick deadline,
                                           std::uint64_t instruction_limit) const {
  Tick end = deadline;
  if (auto next = m_.scheduler.next_loud_event()) end = std::min(end, *next);
  return std::min({ceil_div(end - now, ticks_per_instruction_), instruction_limit - instructions_,
                   kLongestSlice});
}

StopReason RunLoop::run(Tick deadline, std::uint64_t max_instructions, bool step) {
  if (!m_.loaded) throw std::logic_error("no firmware loaded");
  m_.watch_hit.reset();
  const StopReason stop = run_until(deadline, max_instructions, step);
  catch_up();  // whoever looks at the machine after the run finds the core where it counted
  m_.scheduler.fire_quiet_due();  // and the devices where the time says
  return stop;
}

StopReason RunLoop::run_until(Tick deadline, std::uint64_t max_instructions, bool step) {
  const std::uint64_t limit = max_instructions > UINT64_MAX - instructions_
                                  ? UINT64_MAX
                                  : instructions_ + max_instructions;
  for (;;) {
    if (take_stop_request()) return StopReason::Requested;
    m_.scheduler.run_due();
    // An event may have asked for the stop: the run ends before the next instruction.
    if (take_stop_request()) return StopReason::Requested;
    if (m_.fast_forward) {
      if (skip_idle_time(deadline, limit)) continue;
      if (m_.idle.probe_due(m_.cpu.regs().r[15]) && take_known_probe(deadline, limit)) continue;
    }
    // From here on the core is needed where its count says it is.
    catch_up();
    if (m_.scs.take_reset_request()) reset_request_ = ResetCause::External;
    if (reset_request_) {
      const ResetCause cause = *reset_request_;
      reset_request_.reset();
      m_.do_reset(cause);
    }
    if (m_.exceptions.locked_up()) {
      if (auto stop = idle_in_lockup(deadline, max_instructions != UINT64_MAX)) return *stop;
      continue;
    }
    if (sleeping_) {
      // A debugger's step wakes the core, as a debug event does on the chip: the WFI is done,
      // and the step does not wait for an interrupt that may never come.
      if (step) sleeping_ = false;
      if (sleeping_) {
        if (auto stop = sleep_until_woken(deadline)) return *stop;
        if (sleeping_) continue;
      }
    }
    // A step is one instruction or one exception entry, never both.
    if (instructions_ >= limit) return StopReason::Deadline;
    if (m_.exceptions.take_pending()) {
      resume_ = false;
      if (step) return StopReason::Deadline;
      // No time has passed and nothing pending preempts the handler just entered: its first
      // instruction runs now, unless the entry locked the core up.
      if (m_.exceptions.locked_up()) continue;
    }
    const Tick now = m_.scheduler.now();
    if (now >= deadline) return StopReason::Deadline;
    if (auto stop = run_slice(slice_budget(now, deadline, limit))) return *stop;
  }
}

inline bool RunLoop::core_needed_now() const {
  // A stop or a reset asked for (by an event, say), an exception to take or a change of clock
  // needs the core at this very instruction.
  return stop_requested_.load(std::memory_order_relaxed) || reset_request_ ||
         m_.scs.reset_requested() || pending_ticks_per_instruction_ || sleeping_ ||
         m_.exceptions.locked_up() || m_.exceptions.preempt_pending();
}

// Every round from any point of the body comes back to that point with the same state, and
// the body touches no device and loads nothing but what the core alone writes. So while nothing
// needs the core, time moves straight to the next event (or the deadline) and the event fires
// with the core virtually where spinning would have it: the instructions of the whole span are
// counted now, and the part of a round they end in is owed to the core (`owed_`), to be run
// when something needs it (catch_up), on the very state it would have run on.
bool RunLoop::skip_idle_time(Tick deadline, std::uint64_t instruction_limit) {
  if (!m_.idle.proven() || core_needed_now()) return false;
  if (!m_.idle.in_loop(m_.cpu.regs().r[15], m_.map.accesses())) {
    m_.idle.drop();
    return false;
  }
  const Tick now = m_.scheduler.now();
  auto next = m_.scheduler.next_event();
  const Tick end = next ? std::min(*next, deadline) : deadline;
  if (end <= now) return false;
  // The instructions the core would run up to the event: it fires after the last of them.
  std::uint64_t count = std::min(ceil_div(end - now, ticks_per_instruction_), kLongestSkip);
  count = std::min(count, instruction_limit - instructions_);
  if (count == 0) return false;
  const std::uint64_t round = m_.idle.round();
  const std::uint64_t rounds = (owed_ + count) / round;
  owed_ = (owed_ + count) % round;
  instructions_ += count;
  idle_ += count * ticks_per_instruction_;
  if (m_.recorder && rounds != 0) m_.recorder->repeat_last_round(round, rounds);
  m_.scheduler.advance_to(now + count * ticks_per_instruction_);
  return true;
}

// The probe of a wait loop, when the idle skipper knows its round from the last probe with
// the same inputs: taken as run when the slice the core would get holds the whole round, with
// the counts and the proof the core's run would have given. With a recorder the core runs it,
// so that the recorder sees the round it repeats later.
bool RunLoop::take_known_probe(Tick deadline, std::uint64_t instruction_limit) {
  if (m_.recorder || resume_ || core_needed_now()) return false;
  const auto round = m_.idle.known_probe_round(m_.cpu.regs());
  if (!round) return false;
  const Tick now = m_.scheduler.now();
  if (now >= deadline || *round >= slice_budget(now, deadline, instruction_limit)) return false;
  instructions_ += *round;
  m_.scheduler.advance_to(now + *round * ticks_per_instruction_);
  m_.idle.take_known_probe_as_run(*round, m_.map.accesses());
  return true;
}

void RunLoop::run_owed() {
  const std::uint64_t owed = owed_;
  owed_ = 0;
  m_.cpu.set_config({m_.scs.unaligned_traps(), m_.scs.divide_by_zero_traps()});
  const cpu::Exit exit = m_.cpu.run(owed, false);
  // The loop is proven: nothing in it may stop the core short of the owed instructions.
  if (exit.kind != cpu::ExitKind::Budget || exit.executed != owed) {
    throw std::logic_error("the core did not run the instructions owed to an idle loop");
  }
}

std::optional<StopReason> RunLoop::sleep_until_woken(Tick deadline) {
  if (m_.exceptions.wake_pending()) {
    sleeping_ = false;
    return std::nullopt;
  }
  const Tick now = m_.scheduler.now();
  if (now >= deadline) return StopReason::Deadline;
  auto event = m_.scheduler.next_event();
  if (!event && deadline == UINT64_MAX) return StopReason::Deadline;  // nothing will wake it
  pass_idle(now, event ? std::min(*event, deadline) : deadline);
  return std::nullopt;
}

std::optional<StopReason> RunLoop::idle_in_lockup(Tick deadline, bool counting_instructions) {
  // A run counted in instructions (a step) would wait for ever for one: a locked core runs
  // none until a reset, however many events the devices still schedule.
  if (m_.exceptions.take_lockup_report() || counting_instructions) return StopReason::Locked;
  const Tick now = m_.scheduler.now();
  if (now >= deadline) return StopReason::Deadline;
  auto next = m_.scheduler.next_event();
  if (!next && deadline == UINT64_MAX) return StopReason::Locked;  // nothing will ever happen
  pass_idle(now, next ? std::min(*next, deadline) : deadline);
  return std::nullopt;
}

}  // namespace velmor
