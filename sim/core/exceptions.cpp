// ARMv7-M exception model on top of Unicorn, which only executes instructions: reset, entry
// with the 8-word frame, return on EXC_RETURN with tail-chaining, fault escalation, lockup.
#include <fmt/format.h>

#include "core/machine_impl.hpp"

namespace velmor {

namespace {

constexpr std::uint32_t kExcReturnHandler = 0xFFFFFFF1;
constexpr std::uint32_t kExcReturnThreadMsp = 0xFFFFFFF9;
constexpr std::uint32_t kExcReturnThreadPsp = 0xFFFFFFFD;
constexpr std::uint32_t kThumbBit = 1u << 24;
constexpr std::uint32_t kFrameAlignBit = 1u << 9;
// APSR flags, GE bits and the IT/ICI bits of the EPSR: what a frame's xPSR brings back.
constexpr std::uint32_t kRestoredPsr = 0xFE0FFC00;
constexpr std::uint32_t kControlSpsel = 1u << 1;

constexpr int kFrameRegs[] = {UC_ARM_REG_R0, UC_ARM_REG_R1,  UC_ARM_REG_R2,
                              UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};

bool is_fault(int exception) {
  return exception >= kHardFault && exception <= kUsageFault;
}

// The configurable fault that CFSR status bits belong to: MemManage reports in its byte 0,
// BusFault in byte 1, UsageFault in the upper halfword.
int configurable_fault(std::uint32_t cfsr_bits) {
  if (cfsr_bits & 0xFFu) return kMemManage;
  if (cfsr_bits & 0xFF00u) return kBusFault;
  return kUsageFault;
}

}  // namespace

PriorityMasks Machine::Impl::masks() {
  return {read_system_reg(UC_ARM_REG_PRIMASK) != 0, read_system_reg(UC_ARM_REG_FAULTMASK) != 0,
          static_cast<std::uint8_t>(read_system_reg(UC_ARM_REG_BASEPRI))};
}

void Machine::Impl::power_on_core() {
  write_system_reg(UC_ARM_REG_CONTROL, 0);
  write_system_reg(UC_ARM_REG_PRIMASK, 0);
  write_system_reg(UC_ARM_REG_FAULTMASK, 0);
  write_system_reg(UC_ARM_REG_BASEPRI, 0);
  for (int r = UC_ARM_REG_R0; r <= UC_ARM_REG_R12; ++r) write_reg(r, 0);
  write_system_reg(UC_ARM_REG_PSP, 0);
  write_reg(UC_ARM_REG_LR, 0xFFFFFFFF);
  write_reg(UC_ARM_REG_XPSR, kThumbBit);
  ipsr = 0;
  std::uint32_t sp = 0, entry = 0;
  if (!read_word(kFlashBase, sp) || !read_word(kFlashBase + 4, entry)) {
    enter_lockup("no vector table at 0x00000000");
    return;
  }
  write_system_reg(UC_ARM_REG_MSP, sp & ~3u);
  write_reg(UC_ARM_REG_PC, entry | 1);
  if (!(entry & 1)) {
    raise_fault({fault_status::kInvalidState, std::nullopt,
                 fmt::format("reset vector 0x{:08x} is not a Thumb address", entry)},
                entry & ~1u);
  }
}

bool Machine::Impl::take_pending_exception() {
  auto next = nvic.highest_pending();
  if (!next || !nvic.preempts(*next, nvic.execution_priority(masks()))) return false;
  enter_exception(*next, read_reg(UC_ARM_REG_PC) & ~1u);
  return true;
}

// Pushes r0-r3, r12, lr, the return address and xPSR, then starts the handler.
void Machine::Impl::enter_exception(int exception, std::uint32_t return_address, bool thumb) {
  std::uint32_t control = read_system_reg(UC_ARM_REG_CONTROL);
  bool thread = ipsr == 0;
  bool on_psp = thread && (control & kControlSpsel);
  std::uint32_t sp = read_system_reg(on_psp ? UC_ARM_REG_PSP : UC_ARM_REG_MSP);
  bool realign = scs.stack_align_8() && (sp & 4);
  std::uint32_t frame = (sp - 0x20) & ~(realign ? 4u : 0u);
  std::uint32_t xpsr = read_reg(UC_ARM_REG_XPSR);
  std::uint32_t words[8];
  for (int n = 0; n < 6; ++n) words[n] = read_reg(kFrameRegs[n]);
  words[6] = return_address & ~1u;
  words[7] = (xpsr & ~(kFrameAlignBit | 0x1FFu)) | (realign ? kFrameAlignBit : 0) |
             static_cast<std::uint32_t>(ipsr);
  if (!thumb) words[7] &= ~kThumbBit;
  bool pushed = frame >= kSramBase && frame + 0x20 <= kSramBase + kSramSize &&
                uc_mem_write(uc, frame, words, sizeof words) == UC_ERR_OK;
  if (!pushed) {
    std::string cause = fmt::format("stack overflow: {} frame at 0x{:08x} is outside SRAM",
                                    exception_name(exception), frame);
    if (exception == kHardFault || exception == kNmi || (!thread && nvic.active(kHardFault))) {
      enter_lockup(cause);
      return;
    }
    scs.record_fault(fault_status::kStackingBusError, std::nullopt);
    last_fault_cause = cause;
    // The exception stays pending and the fault escalates, with nothing pushed.
    scs.record_hard_fault(fault_status::kForced);
    exception = kHardFault;
    frame = sp;
  }
  if (on_psp) {
    write_system_reg(UC_ARM_REG_PSP, frame);
    write_system_reg(UC_ARM_REG_CONTROL, control & ~kControlSpsel);  // handlers run on the main stack
  } else {
    write_system_reg(UC_ARM_REG_MSP, frame);
  }
  enter_handler(exception, !thread  ? kExcReturnHandler
                           : on_psp ? kExcReturnThreadPsp
                                    : kExcReturnThreadMsp);
}

void Machine::Impl::enter_handler(int exception, std::uint32_t exc_return) {
  idle_loop.active = false;
  nvic.activate(exception);
  ipsr = exception;
  scs.set_active_vector(exception);
  write_reg(UC_ARM_REG_LR, exc_return);
  // The IT state belongs to the interrupted code (it is in the frame), not to the handler.
  std::uint32_t xpsr = read_reg(UC_ARM_REG_XPSR);
  write_reg(UC_ARM_REG_XPSR,
            (xpsr & 0xF80F0000) | kThumbBit | static_cast<std::uint32_t>(exception));
  std::uint32_t vector = 0;
  std::uint32_t slot = scs.vtor() + 4u * static_cast<std::uint32_t>(exception);
  if (!read_word(slot, vector)) {
    scs.record_hard_fault(fault_status::kVectorTable);
    enter_lockup(
        fmt::format("vector of {} at 0x{:08x} cannot be read", exception_name(exception), slot));
    return;
  }
  write_reg(UC_ARM_REG_PC, vector | 1);
  if (!(vector & 1)) {
    raise_fault({fault_status::kInvalidState, std::nullopt,
                 vector == 0 ? fmt::format("{} has no handler (vector slot is 0)",
                                           exception_name(exception))
                             : fmt::format("vector 0x{:08x} of {} is not a Thumb address", vector,
                                           exception_name(exception))},
                vector & ~1u);
  }
}

// An exception return clears the local exclusive monitor: a STREX after it fails.
void Machine::Impl::clear_exclusive_monitor() {
  const std::uint32_t pc = read_reg(UC_ARM_REG_PC);
  uc_emu_start(uc, kMachineCodeBase | 1, kMachineCodeBase + 4, 0, 0);
  write_reg(UC_ARM_REG_PC, pc | 1);
}

void Machine::Impl::exception_return(std::uint32_t exc_return) {
  idle_loop.active = false;
  clear_exclusive_monitor();
  int returning = ipsr;
  std::uint32_t kind = exc_return & 0xF;
  bool to_thread = kind != 1;
  int others = nvic.active_count() - (nvic.active(returning) ? 1 : 0);
  bool valid = (exc_return >> 4) == 0x0FFFFFFF && (kind == 1 || kind == 9 || kind == 0xD) &&
               nvic.active(returning);
  if (valid && to_thread && others > 0 && !scs.nonbase_thread_enable()) valid = false;
  if (valid && !to_thread && others == 0) valid = false;
  if (!valid) {
    raise_fault({fault_status::kInvalidPc, std::nullopt,
                 fmt::format("bad EXC_RETURN 0x{:08x} in {} at pc 0x{:08x}", exc_return,
                             exception_name(returning), current_pc)},
                current_pc);
    return;
  }
  if (returning != kNmi) write_system_reg(UC_ARM_REG_FAULTMASK, 0);
  nvic.deactivate(returning);
  // Tail-chaining: a pending exception that the return would let in starts at once, on the
  // frame that is already on the stack.
  auto next = nvic.highest_pending();
  if (next && nvic.preempts(*next, nvic.execution_priority(masks()))) {
    enter_handler(*next, exc_return);
    return;
  }
  bool psp = kind == 0xD;
  std::uint32_t frame = read_system_reg(psp ? UC_ARM_REG_PSP : UC_ARM_REG_MSP);
  std::uint32_t words[8];
  bool popped = frame >= kSramBase && frame + 0x20 <= kSramBase + kSramSize &&
                read_mem(frame, words, sizeof words);
  if (!popped) {
    scs.record_fault(fault_status::kUnstackingBusError, std::nullopt);
    raise_fault({fault_status::kUnstackingBusError, std::nullopt,
                 fmt::format("exception return: frame at 0x{:08x} is outside SRAM", frame)},
                current_pc);
    return;
  }
  for (int n = 0; n < 6; ++n) write_reg(kFrameRegs[n], words[n]);
  std::uint32_t xpsr = words[7];
  std::uint32_t sp_after = frame + 0x20 + ((xpsr & kFrameAlignBit) ? 4 : 0);
  ipsr = to_thread ? 0 : static_cast<int>(xpsr & 0x1FF);
  write_reg(UC_ARM_REG_XPSR, (xpsr & kRestoredPsr) | kThumbBit | static_cast<std::uint32_t>(ipsr));
  scs.set_active_vector(ipsr);
  if (psp) {
    write_system_reg(UC_ARM_REG_CONTROL, read_system_reg(UC_ARM_REG_CONTROL) | kControlSpsel);
    write_system_reg(UC_ARM_REG_PSP, sp_after);
  } else {
    write_system_reg(UC_ARM_REG_MSP, sp_after);
  }
  write_reg(UC_ARM_REG_PC, words[6] | 1);
  // Thumb is the only state of the core: a frame that returns to another is a UsageFault on
  // the instruction it returns to.
  if (!(xpsr & kThumbBit)) {
    raise_fault(
        {fault_status::kInvalidState, std::nullopt,
         fmt::format("exception return to 0x{:08x} with T clear in the stacked xPSR", words[6]),
         true},
        words[6]);
  }
}

void Machine::Impl::raise_fault(const RaisedFault& fault, std::uint32_t return_address) {
  const std::uint32_t cfsr_bits = fault.cfsr_bits & ~fault_status::kForced;
  scs.record_fault(cfsr_bits, fault.bus_address);
  last_fault_cause = fault.cause;
  const int current = nvic.execution_priority(masks());
  // Enabled in SHCSR and of higher priority than the running code, the fault's own handler
  // takes it; otherwise it escalates to HardFault.
  if (cfsr_bits != 0) {
    int own = configurable_fault(cfsr_bits);
    if (nvic.enabled(own) && nvic.preempts(own, current)) {
      enter_exception(own, return_address, !fault.thumb_clear);
      return;
    }
  }
  // A fault at HardFault or NMI priority has nowhere to go: the core locks up.
  if (current < 0) {
    enter_lockup(fmt::format("{} in {}", fault.cause, exception_name(ipsr)));
    return;
  }
  scs.record_hard_fault(fault_status::kForced);
  enter_exception(kHardFault, return_address, !fault.thumb_clear);
}

void Machine::Impl::enter_lockup(const std::string& cause) {
  std::uint32_t pc = current_pc;
  auto sym = symbols.containing(pc);
  lockup = Lockup{sym ? sym->name : fmt::format("0x{:08x}", pc), "lockup: " + cause, pc};
  locked_up = true;
  lockup_reported = false;
}

std::optional<Lockup> Machine::Impl::describe_handler_loop(std::uint32_t pc) const {
  auto sym = symbols.containing(pc);
  std::string handler = sym ? sym->name : fmt::format("0x{:08x}", pc);
  std::string cause;
  if (is_fault(ipsr) && !last_fault_cause.empty()) {
    cause = last_fault_cause;
  } else if (sym && sym->weak) {
    cause = fmt::format("{} has no handler", exception_name(ipsr));
  } else {
    cause = fmt::format("{} handler loops for ever", exception_name(ipsr));
  }
  return Lockup{handler, cause, pc};
}

std::optional<StopReason> Machine::Impl::sleep_until_woken(Tick deadline) {
  PriorityMasks wake = masks();
  wake.primask = false;  // PRIMASK holds the interrupt off, but it wakes the core
  auto next = nvic.highest_pending();
  if (next && nvic.preempts(*next, nvic.execution_priority(wake))) {
    sleeping = false;
    return std::nullopt;
  }
  Tick now = scheduler.now();
  if (now >= deadline) return StopReason::Deadline;
  auto event = scheduler.next_event();
  if (!event && deadline == UINT64_MAX) return StopReason::Deadline;  // nothing will wake it
  Tick end = event ? std::min(*event, deadline) : deadline;
  idle += end - now;
  scheduler.advance_to(end);
  return std::nullopt;
}

std::optional<StopReason> Machine::Impl::idle_in_lockup(Tick deadline,
                                                       bool counting_instructions) {
  // A run counted in instructions (a step) would wait for ever for one: a locked core runs
  // none until a reset, however many events the devices still schedule.
  if (!lockup_reported || counting_instructions) {
    lockup_reported = true;
    return StopReason::Locked;
  }
  Tick now = scheduler.now();
  if (now >= deadline) return StopReason::Deadline;
  auto next = scheduler.next_event();
  if (!next && deadline == UINT64_MAX) return StopReason::Locked;  // nothing will ever happen
  Tick end = next ? std::min(*next, deadline) : deadline;
  idle += end - now;
  scheduler.advance_to(end);
  return std::nullopt;
}

}  // namespace velmor
