// The ARMv7-M exception model around the core: reset, entry with the 8-word frame, return on
// EXC_RETURN with every check the architecture makes, tail-chaining, fault escalation to
// HardFault, and lockup. The core (cpu/) only executes instructions; when one faults, calls
// SVC or returns from an exception, the run loop hands it here.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/execution_recorder.hpp"
#include "core/machine.hpp"
#include "core/nvic.hpp"
#include "core/scs.hpp"
#include "core/symbols.hpp"
#include "cpu/cpu.hpp"

namespace velmor {

class ExceptionModel {
 public:
  // `epoch` counts the changes a proven wait loop must notice: every entry and return bumps it.
  // `sram` is the memory frames are popped from: read there directly, as loads have no side
  // effects (frames are pushed through the core, which drops code decoded from them).
  ExceptionModel(cpu::Cpu& cpu, std::span<const std::uint8_t> sram, Nvic& nvic,
                 SystemControlSpace& scs, const SymbolTable& symbols, std::uint64_t& epoch)
      : cpu_(cpu), sram_(sram), nvic_(nvic), scs_(scs), symbols_(symbols), epoch_(epoch) {}

  // The core's reset: registers cleared, SP and PC from the vector table.
  void power_on();

  PriorityMasks masks() const;
  int execution_priority() const { return nvic_.execution_priority(masks()); }
  // Whether a pending exception preempts the running code.
  bool preempt_pending() const {
    auto next = nvic_.highest_pending();
    return next && nvic_.preempts(*next, execution_priority());
  }
  // Enters the pending exception that preempts the running code, if any; true when one did.
  bool take_pending() {
    auto next = nvic_.highest_pending();
    if (!next || !nvic_.preempts(*next, execution_priority())) return false;
    enter(*next, cpu_.regs().r[15]);
    return true;
  }
  // Whether an interrupt is pending that would wake the core from WFI (PRIMASK does not hold
  // it off for waking).
  bool wake_pending() const;

  // What the core stopped on.
  void fault(const cpu::Fault& fault);
  void supervisor_call(std::uint32_t pc);
  void exception_return(std::uint32_t exc_return, std::uint32_t pc);
  // A BKPT that no debugger takes: a HardFault with HFSR.DEBUGEVT (lockup at priority < 0).
  void breakpoint_without_debugger(std::uint32_t pc);

  // The lockup state: the core executes nothing until a reset. lockup() also describes a
  // handler found in an endless loop (report_handler_loop), which is not the lockup state.
  bool locked_up() const { return locked_up_; }
  const std::optional<Lockup>& lockup() const { return lockup_; }
  // True when this loop was not the one described already.
  bool report_handler_loop(std::uint32_t pc);
  // True once after each lockup: the run that entered it reports it.
  bool take_lockup_report();

  void clear();  // a reset
  // Told of every entry and return while a run is counted; nothing when null.
  void set_recorder(ExecutionRecorder* recorder) { recorder_ = recorder; }

 private:
  struct Raised {
    std::uint32_t cfsr_bits;
    std::optional<std::uint32_t> bus_address;
    std::string cause;
  };
  void raise(const Raised& fault, std::uint32_t return_address);
  void enter(int exception, std::uint32_t return_address);
  void take(int exception, std::uint32_t exc_return);
  bool push_frame(std::uint32_t frame, std::uint32_t return_address, bool realigned);
  void invalid_return(std::uint32_t exc_return, int returning, std::uint32_t pc);
  void enter_lockup(const std::string& cause, std::uint32_t pc);

  cpu::Cpu& cpu_;
  std::span<const std::uint8_t> sram_;
  Nvic& nvic_;
  SystemControlSpace& scs_;
  const SymbolTable& symbols_;
  std::uint64_t& epoch_;
  std::string last_fault_cause_;
  // Why EPSR.T is clear, when a vector, a frame or the reset vector cleared it: the next
  // instruction's INVSTATE fault says so.
  std::optional<std::string> thumb_clear_cause_;
  std::optional<Lockup> lockup_;
  bool locked_up_ = false;
  bool lockup_reported_ = false;
  ExecutionRecorder* recorder_ = nullptr;
};

}  // namespace velmor
