/*
 * Moves the core into and out of exceptions and turns faults into handler entries or a lockup. A
 * fault is recorded in the SCS, then given to its own handler or escalated to HardFault; entry
 * pushes a frame on the stack in use, after which the vector is fetched and the registers are
 * switched to Handler mode. Return undoes this from the frame, or chains straight into the next
 * pending exception. Priorities come from the NVIC and the core's mask registers, so the order in
 * which exceptions are activated, deactivated and compared decides the outcome.
 */
#include "core/exception_model.hpp"

#include <fmt/format.h>

namespace velmor {

namespace {

// The low four bits say where a return goes: 1 to Handler mode, 9 to Thread mode on the main
// stack, D to Thread mode on the process stack.
constexpr std::uint32_t kExcReturnHandler = 0xFFFFFFF1;
constexpr std::uint32_t kExcReturnThreadMsp = 0xFFFFFFF9;
constexpr std::uint32_t kExcReturnThreadPsp = 0xFFFFFFFD;
// Set in the stacked xPSR when entry skipped a word to align the frame, so that return can add the
// word back.
constexpr std::uint32_t kFrameAlignBit = 1u << 9;
constexpr std::uint32_t kFrameBytes = 0x20;

bool is_fault(int exception) {
  return exception >= kHardFault && exception <= kUsageFault;
}

// The configurable fault that CFSR status bits belong to: MemManage reports in its byte 0,
// BusFault in byte 1, UsageFault in the upper halfword.
int configurable_fault(std::uint32_t cfsr_bits) {
  // The lowest group wins if bits of several are set. Zero would fall through to UsageFault, so
  // raise() tests for it first.
  if (cfsr_bits & 0xFFu) return kMemManage;
  if (cfsr_bits & 0xFF00u) return kBusFault;
  return kUsageFault;
}

// The frame size is taken from the upper limit and not added to `frame`, which could wrap. A stack
// pointer of 0x10 gives the frame 0xFFFFFFF0, and adding 0x20 to that would yield 0x10.
bool frame_in_sram(std::uint32_t frame) {
  return frame >= kSramBase && frame <= kSramBase + kSramSize - kFrameBytes;
}

}  // namespace

PriorityMasks ExceptionModel::masks() const {
  const cpu::Registers& r = cpu_.regs();
  return {r.primask, r.faultmask, r.basepri};
}

void ExceptionModel::clear() {
  last_fault_cause_.clear();
  lockup_.reset();
  locked_up_ = false;
  lockup_reported_ = false;
}

// Starts from cleared registers, then loads the stack pointer from the first vector word and the
// PC from the second. A second word of 0x101 starts Thumb code at 0x100. If either word cannot be
// read, the core locks up before using them.
void ExceptionModel::power_on() {
  cpu::Registers& r = cpu_.regs();
  r = cpu::Registers{};
  r.r[14] = 0xFFFFFFFF;
  cpu_.clear_exclusive_monitor();
  ++epoch_;
  std::uint32_t sp = 0, entry = 0;
  if (!cpu_.read32(kFlashBase, sp) || !cpu_.read32(kFlashBase + 4, entry)) {
    enter_lockup("no vector table at 0x00000000", 0);
    return;
  }
  r.set_msp(sp);
  r.r[15] = entry & ~1u;
  // A reset vector with bit 0 clear leaves EPSR.T clear: the first instruction faults.
  r.thumb = entry & 1u;
  thumb_clear_cause_.reset();
  if (!r.thumb) {
    thumb_clear_cause_ = fmt::format("reset vector 0x{:08x} is not a Thumb address", entry);
  }
}

// PRIMASK is ignored here, so an interrupt it holds back can still wake the core without being
// taken. FAULTMASK and BASEPRI keep their effect on the comparison.
bool ExceptionModel::wake_pending() const {
  PriorityMasks wake = masks();
  wake.primask = false;
  auto next = nvic_.highest_pending();
  return next && nvic_.preempts(*next, nvic_.execution_priority(wake));
}

bool ExceptionModel::push_frame(std::uint32_t frame, std::uint32_t return_address,
                                bool realigned) {
  const cpu::Registers& r = cpu_.regs();
  const std::uint32_t xpsr = (r.xpsr() & ~kFrameAlignBit) | (realigned ? kFrameAlignBit : 0);
  const std::uint32_t words[8] = {r.r[0], r.r[1],  r.r[2],         r.r[3],
                                  r.r[12], r.r[14], return_address, xpsr};
  // The range test comes first, so a frame outside SRAM is not written even in part. No register
  // changes here; the caller moves the stack pointer after success.
  return frame_in_sram(frame) && cpu_.write_words(frame, words);
}

// Pushes r0-r3, r12, lr, the return address and xPSR on the stack in use, then takes the
// exception.
void ExceptionModel::enter(int exception, std::uint32_t return_address) {
  cpu::Registers& r = cpu_.regs();
  // Mode and stack are noted before take() changes them, because EXC_RETURN must describe the
  // interrupted code.
  const bool thread = !r.handler_mode();
  const bool on_psp = r.uses_process_stack();
  const std::uint32_t sp = r.r[13];
  // With sp at 0x20001004 the frame would start at 0x20000FE4; clearing bit 2 moves it to
  // 0x20000FE0. On return 0x20000FE0 + 0x20 + 4 gives 0x20001004 again.
  const bool realign = scs_.stack_align_8() && (sp & 4);
  const std::uint32_t frame = (sp - kFrameBytes) & ~(realign ? 4u : 0u);
  if (!push_frame(frame, return_address & ~1u, realign)) {
    std::string cause = fmt::format("stack overflow: {} frame at 0x{:08x} is outside SRAM",
                                    exception_name(exception), frame);
    // A failed push on the way to HardFault or NMI, or within an active HardFault, has no further
    // handler to escalate to.
    if (exception == kHardFault || exception == kNmi || (!thread && nvic_.active(kHardFault))) {
      enter_lockup(cause, return_address);
      return;
    }
    scs_.record_fault(fault_status::kStackingBusError, std::nullopt);
    last_fault_cause_ = cause;
    // The exception stays pending and the fault escalates, with nothing pushed.
    scs_.record_hard_fault(fault_status::kForced);
    take(kHardFault, !thread ? kExcReturnHandler : on_psp ? kExcReturnThreadPsp
                                                          : kExcReturnThreadMsp);
    return;
  }
  // Written while the interrupted stack is still selected; take() then switches to the main stack.
  r.r[13] = frame;
  take(exception, !thread ? kExcReturnHandler : on_psp ? kExcReturnThreadPsp : kExcReturnThreadMsp);
}

// The handler starts: Handler mode on the main stack, LR the EXC_RETURN, no IT state, the PC and
// T bit from the vector.
void ExceptionModel::take(int exception, std::uint32_t exc_return) {
  cpu::Registers& r = cpu_.regs();
  const std::uint32_t interrupted = r.r[15];
  ++epoch_;
  // Activated before the vector is read: from here the exception counts as running, even if the
  // read fails.
  nvic_.activate(exception);
  r.set_ipsr(static_cast<std::uint16_t>(exception));
  r.set_control(r.control & ~cpu::control::kProcessStack);
  scs_.set_active_vector(exception);
  r.r[14] = exc_return;
  r.itstate = 0;
  cpu_.clear_exclusive_monitor();
  std::uint32_t vector = 0;
  // One word per exception number: SysTick, number 15, has its slot at VTOR + 0x3C.
  const std::uint32_t slot = scs_.vtor() + 4u * static_cast<std::uint32_t>(exception);
  if (!cpu_.read32(slot, vector)) {
    scs_.record_hard_fault(fault_status::kVectorTable);
    enter_lockup(
        fmt::format("vector of {} at 0x{:08x} cannot be read", exception_name(exception), slot),
        r.r[15]);
    return;
  }
  r.r[15] = vector & ~1u;
  r.thumb = vector & 1u;
  thumb_clear_cause_.reset();
  if (recorder_) recorder_->exception_entered(interrupted, r.r[15]);
  // An even vector does not fault here. The reason is kept so that the InvalidState fault raised
  // by the first instruction can name the bad vector.
  if (!(vector & 1u)) {
    thumb_clear_cause_ =
        vector == 0 ? fmt::format("{} has no handler (vector slot is 0)", exception_name(exception))
                    : fmt::format("vector 0x{:08x} of {} is not a Thumb address", vector,
                                  exception_name(exception));
  }
}

void ExceptionModel::invalid_return(std::uint32_t exc_return, int returning, std::uint32_t pc) {
  cpu::Registers& r = cpu_.regs();
  const std::string cause = fmt::format("bad EXC_RETURN 0x{:08x} in {} at pc 0x{:08x}", exc_return,
                                        exception_name(returning), pc);
  // The fault is taken on the frame that is already on the stack, with LR the bad value.
  scs_.record_fault(fault_status::kInvalidPc, std::nullopt);
  last_fault_cause_ = cause;
  // UsageFault takes the bad return if it is enabled and may preempt what still runs. Otherwise it
  // goes to HardFault, or to lockup when the priority is already negative. The returning exception
  // has been deactivated by now and no longer counts.
  const int current = execution_priority();
  int target = kUsageFault;
  if (!nvic_.enabled(kUsageFault) || !nvic_.preempts(kUsageFault, current)) {
    if (current < 0) {
      enter_lockup(cause, pc);
      return;
    }
    scs_.record_hard_fault(fault_status::kForced);
    target = kHardFault;
  }
  take(target, exc_return);
  r.r[14] = exc_return;
}

void ExceptionModel::exception_return(std::uint32_t exc_return, std::uint32_t pc) {
  cpu::Registers& r = cpu_.regs();
  ++epoch_;
  if (recorder_) recorder_->exception_returned();
  cpu_.clear_exclusive_monitor();
  const int returning = r.ipsr;
  // Count and active state are read before deactivation, which would change both.
  const int nested = nvic_.active_count();
  const bool was_active = nvic_.active(returning);
  // Deactivation comes first, also for a return that fails its checks.
  if (returning != kNmi) r.faultmask = false;
  nvic_.deactivate(returning);
  const std::uint32_t kind = exc_return & 0xF;
  // The upper 28 bits must all be ones. A return to Handler mode needs another active exception
  // beneath this one; a return to Thread mode needs this to be the last, unless the SCS permits
  // otherwise. With two active, 0xFFFFFFF1 passes and 0xFFFFFFF9 normally fails.
  bool valid = was_active && (exc_return >> 4) == 0x0FFFFFFF;
  if (kind == 0x1) {
    valid = valid && nested > 1;
  } else if (kind == 0x9 || kind == 0xD) {
    valid = valid && (nested == 1 || scs_.nonbase_thread_enable());
  } else {
    valid = false;
  }
  if (!valid) {
    invalid_return(exc_return, returning, pc);
    return;
  }
  // Tail-chaining: a pending exception that the return would let in starts at once, on the
  // frame that is already on the stack.
  if (auto next = nvic_.highest_pending(); next && nvic_.preempts(*next, execution_priority())) {
    take(*next, exc_return);
    return;
  }
  const bool to_thread = kind != 0x1;
  const bool psp = kind == 0xD;
  const std::uint32_t frame = psp ? r.psp() : r.msp();
  std::uint32_t words[8];
  const bool popped = frame_in_sram(frame);
  if (popped) {
    const std::uint8_t* p = sram_.data() + (frame - kSramBase);
    for (unsigned n = 0; n < 8; ++n, p += 4) {
      // Words are assembled from little-endian bytes, whatever the host's byte order.
      words[n] = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
    }
  }
  if (!popped) {
    scs_.record_fault(fault_status::kUnstackingBusError, std::nullopt);
    raise({fault_status::kUnstackingBusError, std::nullopt,
           fmt::format("exception return: frame at 0x{:08x} is outside SRAM", frame)},
          pc);
    return;
  }
  const std::uint32_t xpsr = words[7];
  const auto stacked_ipsr = static_cast<std::uint16_t>(xpsr & cpu::psr::kIpsrMask);
  // The frame must belong to the mode returned to: an exception number for Handler mode,
  // none for Thread mode. Otherwise the fault is taken with the frame left where it is.
  if (to_thread != (stacked_ipsr == 0)) {
    invalid_return(exc_return, returning, pc);
    return;
  }
  // Registers are overwritten only after the frame has passed its checks, so a failed return
  // leaves r0-r3 and r12 as the handler had them.
  for (unsigned n = 0; n < 4; ++n) r.r[n] = words[n];
  r.r[12] = words[4];
  r.r[14] = words[5];
  r.r[15] = words[6] & ~1u;
  const std::uint32_t sp_after = frame + kFrameBytes + ((xpsr & kFrameAlignBit) ? 4 : 0);
  // Mode and stack first, so that the stack pointer written is the one returned to.
  r.set_ipsr(stacked_ipsr);
  r.set_control(psp ? (r.control | cpu::control::kProcessStack)
                    : (r.control & ~cpu::control::kProcessStack));
  if (psp) {
    r.set_psp(sp_after);
  } else {
    r.set_msp(sp_after);
  }
  r.set_apsr(xpsr);
  r.thumb = xpsr & cpu::psr::kThumb;
  // The IT state is split in xPSR: bits 26:25 hold its low two bits and bits 15:10 its upper six.
  // Restoring it lets an interrupted IT block go on with the right conditions.
  r.itstate = static_cast<std::uint8_t>(((xpsr >> 25) & 3u) | ((xpsr >> 10) & 0x3Fu) << 2);
  scs_.set_active_vector(stacked_ipsr);
  thumb_clear_cause_.reset();
  if (!r.thumb) {
    thumb_clear_cause_ =
        fmt::format("exception return to 0x{:08x} with T clear in the stacked xPSR", words[6]);
  }
}

void ExceptionModel::fault(const cpu::Fault& f) {
  // Taken and cleared for every kind of fault, so an explanation from one entry cannot be attached
  // to a later, unrelated fault.
  std::optional<std::string> thumb_clear = std::move(thumb_clear_cause_);
  thumb_clear_cause_.reset();
  switch (f.kind) {
    case cpu::FaultKind::BusRead:
    case cpu::FaultKind::BusWrite: {
      const bool write = f.kind == cpu::FaultKind::BusWrite;
      // Only this data bus error passes an address to be recorded; the other kinds name theirs, if
      // at all, in the text.
      raise({fault_status::kPreciseBusError, f.address,
             fmt::format("bus error: {}-bit {} of 0x{:08x} at pc 0x{:08x}", f.width * 8,
                         write ? "write" : "read", f.address, f.pc)},
            f.pc);
      return;
    }
    case cpu::FaultKind::FetchBus:
      raise({fault_status::kInstructionBusError, std::nullopt,
             fmt::format("instruction fetch from 0x{:08x}, where nothing is", f.pc)},
            f.pc);
      return;
    case cpu::FaultKind::FetchNoExecute:
      raise({fault_status::kInstructionAccessViolation, std::nullopt,
             fmt::format("instruction fetch from 0x{:08x}, which is never executable", f.pc)},
            f.pc);
      return;
    case cpu::FaultKind::Unaligned:
      raise({fault_status::kUnaligned, std::nullopt,
             fmt::format("unaligned access to 0x{:08x} at pc 0x{:08x}", f.address, f.pc)},
            f.pc);
      return;
    case cpu::FaultKind::DivideByZero:
      raise({fault_status::kDivideByZero, std::nullopt,
             fmt::format("division by zero at pc 0x{:08x}", f.pc)},
            f.pc);
      return;
    case cpu::FaultKind::Undefined:
      raise({fault_status::kUndefinedInstruction, std::nullopt,
             fmt::format("undefined instruction at pc 0x{:08x}", f.pc)},
            f.pc);
      return;
    case cpu::FaultKind::NoCoprocessor:
      raise({fault_status::kNoCoprocessor, std::nullopt,
             fmt::format("coprocessor or floating-point instruction at pc 0x{:08x} (the core has "
                         "neither)",
                         f.pc)},
            f.pc);
      return;
    case cpu::FaultKind::InvalidState:
      raise({fault_status::kInvalidState, std::nullopt,
             thumb_clear ? *thumb_clear
                         : fmt::format("execution at 0x{:08x} in ARM state (a branch to an address "
                               "with bit 0 clear)",
                               f.pc)},
            f.pc);
      return;
  }
}

void ExceptionModel::supervisor_call(std::uint32_t pc) {
  // SVC is synchronous: when it cannot be taken now it escalates.
  if (!nvic_.preempts(kSvCall, execution_priority())) {
    raise({fault_status::kForced, std::nullopt,
           fmt::format("SVC at pc 0x{:08x} with SVCall blocked", pc)},
          cpu_.regs().r[15]);
    return;
  }
  nvic_.set_pending(kSvCall);
}

void ExceptionModel::breakpoint_without_debugger(std::uint32_t pc) {
  // A negative priority means HardFault, NMI or FAULTMASK, where no HardFault can be taken.
  // Otherwise the return address is the BKPT itself, so a handler that returns without changing it
  // meets the BKPT again.
  if (execution_priority() < 0) {
    enter_lockup(fmt::format("BKPT at pc 0x{:08x} in {}", pc, exception_name(cpu_.regs().ipsr)),
                 pc);
    return;
  }
  last_fault_cause_ = fmt::format("BKPT at pc 0x{:08x} with no debugger attached", pc);
  scs_.record_hard_fault(fault_status::kDebugEvent);
  enter(kHardFault, pc);
}

void ExceptionModel::raise(const Raised& fault, std::uint32_t return_address) {
  // kForced describes an escalation and is no CFSR bit. A blocked SVC passes it alone, which
  // leaves zero here and skips the search for a configurable handler.
  const std::uint32_t cfsr_bits = fault.cfsr_bits & ~fault_status::kForced;
  scs_.record_fault(cfsr_bits, fault.bus_address);
  last_fault_cause_ = fault.cause;
  const int current = execution_priority();
  // Enabled in SHCSR and of higher priority than the running code, the fault's own handler
  // takes it; otherwise it escalates to HardFault.
  if (cfsr_bits != 0) {
    const int own = configurable_fault(cfsr_bits);
    // Enabling alone is not enough: a BusFault raised in a handler of equal or higher priority
    // still escalates.
    if (nvic_.enabled(own) && nvic_.preempts(own, current)) {
      enter(own, return_address);
      return;
    }
  }
  // A fault at HardFault or NMI priority has nowhere to go: the core locks up.
  if (current < 0) {
    enter_lockup(fmt::format("{} in {}", fault.cause, exception_name(cpu_.regs().ipsr)),
                 return_address);
    return;
  }
  scs_.record_hard_fault(fault_status::kForced);
  enter(kHardFault, return_address);
}

void ExceptionModel::enter_lockup(const std::string& cause, std::uint32_t pc) {
  // The report names the symbol around `pc`, or gives the address in hex when there is none.
  auto sym = symbols_.containing(pc);
  lockup_ = Lockup{sym ? sym->name : fmt::format("0x{:08x}", pc), "lockup: " + cause, pc};
  locked_up_ = true;
  lockup_reported_ = false;
}

bool ExceptionModel::take_lockup_report() {
  // True once after each enter_lockup() or clear(). It does not look at locked_up_, so true alone
  // does not prove a lockup.
  if (lockup_reported_) return false;
  lockup_reported_ = true;
  return true;
}

bool ExceptionModel::report_handler_loop(std::uint32_t pc) {
  // A loop already reported at this address is not reported again. Unlike enter_lockup(), this
  // leaves locked_up_ alone: the core is still executing.
  if (lockup_ && lockup_->pc == pc) return false;
  const int ipsr = cpu_.regs().ipsr;
  auto sym = symbols_.containing(pc);
  std::string handler = sym ? sym->name : fmt::format("0x{:08x}", pc);
  std::string cause;
  // The recorded fault explains most, so it comes first. A weak symbol is taken as a default
  // handler the image did not replace; any other handler is merely said to loop.
  if (is_fault(ipsr) && !last_fault_cause_.empty()) {
    cause = last_fault_cause_;
  } else if (sym && sym->weak) {
    cause = fmt::format("{} has no handler", exception_name(ipsr));
  } else {
    cause = fmt::format("{} handler loops for ever", exception_name(ipsr));
  }
  lockup_ = Lockup{handler, cause, pc};
  return true;
}

}  // namespace velmor
