// The run loop: slices of Unicorn execution between instruction boundaries where events fire
// and exceptions are taken, and the Unicorn callbacks that count instructions and reach the
// devices, the bit-band region and the System Control Space.
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/core_registers.hpp"
#include "core/machine_impl.hpp"

namespace velmor {

namespace {

// Ignored: Unicorn runs with its set of exit addresses, empty but inside an IT block (see
// install_hooks and run_into_it_block).
constexpr std::uint64_t kNoExit = 0xFFFFFFFE;

Machine::Impl& impl(void* user) {
  return *static_cast<Machine::Impl*>(user);
}

// Every stop the machine asks for goes through here, so that a stop Unicorn makes on its own
// (WFI halts the CPU) can be told apart and execution resumed.
void stop_emulation(Machine::Impl& m) {
  m.stopped_on_purpose = true;
  uc_emu_stop(m.uc);
}

// SDIV or UDIV with a zero divisor, at `pc`.
bool divides_by_zero(Machine::Impl& m, std::uint32_t pc) {
  std::uint16_t hw[2];
  if (!m.read_mem(pc, hw, sizeof hw)) return false;
  const std::uint16_t op = hw[0] & 0xFFF0;
  if ((op != 0xFB90 && op != 0xFBB0) || (hw[1] & 0xF0F0) != 0xF0F0) return false;
  return m.read_reg(kCoreRegisterIds[hw[1] & 0xF]) == 0;
}

// CCR.DIV_0_TRP: a divide by zero faults instead of executing. Inside an IT block a stop
// would only come after the block, so there the divide gives 0 as without the trap. Kept out
// of line: the code hook runs for every instruction.
[[gnu::noinline]] bool trap_division_by_zero(Machine::Impl& m, std::uint32_t pc) {
  if (m.it.contains(pc) || !divides_by_zero(m, pc)) return false;
  m.data_fault = RaisedFault{fault_status::kDivideByZero, std::nullopt,
                             fmt::format("division by zero at pc 0x{:08x}", pc)};
  stop_emulation(m);
  return true;
}

// A load or store at `pc` whose address breaks its alignment rule is a UsageFault before it
// executes. Inside an IT block a stop would only come after the block: there it goes on.
bool faults_unaligned(Machine::Impl& m, std::uint32_t pc) {
  if (m.it.contains(pc)) return false;
  std::uint16_t hw[2] = {};
  if (!m.read_mem(pc, hw, sizeof hw)) return false;
  auto access =
      aligned_access(hw[0], hw[1], [&m](unsigned n) { return m.read_reg(kCoreRegisterIds[n]); });
  if (!access || access->address % access->alignment == 0) return false;
  m.data_fault =
      RaisedFault{fault_status::kUnaligned, std::nullopt,
                  fmt::format("unaligned access to 0x{:08x} at pc 0x{:08x}", access->address, pc)};
  stop_emulation(m);
  return true;
}

// An IT instruction, one that may unmask interrupts or a load or store with an alignment rule
// (see mark_it_instructions); false when execution stops before it. Out of line, as the code
// hook runs for every instruction.
[[gnu::noinline]] bool on_marked(Machine::Impl& m, std::uint32_t pc, std::uint8_t marks) {
  if ((marks & Machine::Impl::kMarkIt) && !m.it_exit_slice) {
    m.track_it_block(pc, 0);
    if (m.slice_budget - m.slice_executed < m.it.count + 1 || m.breakpoint_in_block()) {
      // The slice ends inside this block, at its budget or a breakpoint: stop before it; the
      // next slice runs into it up to there.
      m.it.active = false;
      stop_emulation(m);
      return false;
    }
  }
  // Lowering PRIMASK, BASEPRI or FAULTMASK may let a pending interrupt in: end the slice
  // after this instruction, so that it is taken right there.
  if (marks & Machine::Impl::kMarkUnmask) {
    m.slice_budget = std::min(m.slice_budget, m.slice_executed + 1);
  }
  // WFI: the core sleeps after it (see sleep_until_woken).
  if ((marks & Machine::Impl::kMarkWfi) && !m.it.contains(pc)) {
    m.slice_budget = std::min(m.slice_budget, m.slice_executed + 1);
    m.wfi_executed = true;
  }
  if ((marks & (Machine::Impl::kMarkAlign | Machine::Impl::kMarkAlignTrap)) &&
      faults_unaligned(m, pc)) {
    return false;
  }
  return true;
}

// The last step for every instruction that runs: a loop head the wait-loop detector wants to
// look at ends the slice before it; otherwise the instruction is counted.
inline void count_or_stop_at_loop_head(Machine::Impl& m, std::uint32_t pc) {
  if (!m.idle_loop.active && m.loops.observe(pc)) {
    m.loop_head_reached = true;
    stop_emulation(m);
    return;
  }
  ++m.slice_executed;
  m.current_pc = pc;
}

// Everything of the code hook but its common case (see on_code).
[[gnu::noinline]] void on_code_in_full(Machine::Impl& m, std::uint32_t pc) {
  if (m.it.active) m.follow_it_block(pc);
  if (m.slice_executed >= m.slice_budget || m.stop_requested.load(std::memory_order_relaxed)) {
    // Inside an IT block the stop would only take effect after it, leaving the rest of the
    // block uncounted: count on, and stop after the block.
    if (!m.it.contains(pc)) {
      stop_emulation(m);
      return;
    }
  }
  // Breakpoints inside an IT block were seen at its IT instruction (see on_marked).
  if (m.it.contains(pc)) {
    // nothing: the block runs on
  } else if (m.resume_breakpoint) {
    bool resuming_here = *m.resume_breakpoint == pc;
    m.resume_breakpoint.reset();
    if (!resuming_here && m.breakpoints.count(pc)) {
      m.breakpoint_hit = true;
      stop_emulation(m);
      return;
    }
  } else if (!m.breakpoints.empty() && m.breakpoints.count(pc)) {
    m.breakpoint_hit = true;
    stop_emulation(m);
    return;
  }
  std::uint8_t marks = m.marks_at(pc);
  if (!m.scs.unaligned_traps()) marks &= ~Machine::Impl::kMarkAlignTrap;
  if (marks != 0 && !on_marked(m, pc, marks)) return;
  if (m.scs.divide_by_zero_traps() && trap_division_by_zero(m, pc)) return;
  count_or_stop_at_loop_head(m, pc);
}

// Runs before every instruction. The common case, an unmarked instruction in flash with no IT
// block, breakpoint, stop or trap to look at, is decided here without a call; anything else
// goes through on_code_in_full, which decides the same for it.
void on_code(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
  auto& m = impl(user);
  auto pc = static_cast<std::uint32_t>(address);
  bool common = !m.it.active && m.slice_executed < m.slice_budget &&
                !m.stop_requested.load(std::memory_order_relaxed) && !m.resume_breakpoint &&
                m.breakpoints.empty() && pc < m.it_map.size() * 2 && m.it_map[pc >> 1] == 0 &&
                !m.scs.divide_by_zero_traps();
  if (!common) {
    on_code_in_full(m, pc);
    return;
  }
  count_or_stop_at_loop_head(m, pc);
}

bool on_invalid_memory(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t,
                       void* user) {
  auto& m = impl(user);
  auto at = static_cast<std::uint32_t>(address);
  if (type == UC_MEM_FETCH_UNMAPPED || type == UC_MEM_FETCH_PROT) {
    m.fetch_fault = at;
  } else {
    m.unmapped_access = at;
    m.unmapped_write = type == UC_MEM_WRITE_UNMAPPED || type == UC_MEM_WRITE_PROT;
    m.unmapped_width = static_cast<unsigned>(size);
  }
  return false;
}

// QEMU exception numbers that reach the interrupt hook.
constexpr std::uint32_t kExcpSwi = 2;
constexpr std::uint32_t kExcpPrefetchAbort = 3;
constexpr std::uint32_t kExcpExceptionExit = 8;
constexpr std::uint32_t kFirstInternalExcp = 0x10000;
constexpr std::uint32_t kExcpBkpt = 7;

void on_interrupt(uc_engine*, std::uint32_t number, void* user) {
  auto& m = impl(user);
  if (number == kExcpPrefetchAbort || number == kExcpExceptionExit) {
    // A branch into the execute-never system region, where the EXC_RETURN values and the
    // call sentinel lie: QEMU either refuses the fetch or, when it sees the IPSR we set,
    // announces an exception return of its own. Either way the PC holds the target, and
    // the exception return is ours to do.
    m.fetch_fault = m.read_reg(UC_ARM_REG_PC) & ~1u;
  } else if (number == kExcpSwi) {
    m.svc_raised = true;
  } else if (number == kExcpBkpt) {
    m.bkpt_hit = true;
  } else if (number >= kFirstInternalExcp) {
    // QEMU's own reasons to leave its loop (YIELD, halts): nothing happens to the core.
  } else {
    m.data_fault =
        RaisedFault{fault_status::kUndefinedInstruction, std::nullopt,
                    fmt::format("CPU exception {} at pc 0x{:08x}", number, m.current_pc)};
  }
  stop_emulation(m);
}

RaisedFault bus_error(std::uint32_t address, unsigned width, bool write, std::uint32_t pc) {
  return {fault_status::kPreciseBusError, address,
          fmt::format("bus error: {}-bit {} of 0x{:08x} at pc 0x{:08x}", width * 8,
                      write ? "write" : "read", address, pc)};
}

// A bus error must not let the instruction complete: stopping from inside the access makes
// Unicorn abandon the instruction with the PC still on it, as a precise fault leaves it.
void fail_access(Machine::Impl& m, std::uint32_t address, unsigned width, bool write) {
  m.data_fault = bus_error(address, width, write, m.current_pc);
  stop_emulation(m);
}

// The peripheral region and its bit-band alias reach the devices through the bus: `Base` is the
// region's address, `Read` and `Write` the bus's functions for it.
template <std::uint32_t Base, auto Read>
std::uint64_t on_bus_read(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
  auto& m = impl(user);
  auto address = Base + static_cast<std::uint32_t>(offset);
  auto value = (m.bus.*Read)(address, size, m.begin_access());
  if (!value) {
    fail_access(m, address, size, false);
    return 0;
  }
  m.end_access();
  return *value;
}

template <std::uint32_t Base, auto Write>
void on_bus_write(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value,
                  void* user) {
  auto& m = impl(user);
  auto address = Base + static_cast<std::uint32_t>(offset);
  if (!(m.bus.*Write)(address, size, static_cast<std::uint32_t>(value), m.begin_access())) {
    fail_access(m, address, size, true);
    return;
  }
  m.end_access();
}

// The SRAM byte and bit an SRAM alias word stands for; nothing past the end of SRAM.
std::optional<std::pair<std::uint32_t, unsigned>> sram_alias_target(std::uint64_t offset) {
  std::uint64_t word = offset / 4;
  if (word / 8 >= kSramSize) return std::nullopt;
  return std::pair{kSramBase + static_cast<std::uint32_t>(word / 8),
                   static_cast<unsigned>(word % 8)};
}

void trace_sram_alias(Machine::Impl& m, std::uint32_t address, unsigned size, bool write,
                      std::uint32_t value, AccessContext at) {
  m.trace.record(
      {at.tick, at.pc, address, static_cast<std::uint8_t>(size), write, value, "SRAM", "", true});
}

std::uint64_t on_sram_alias_read(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
  auto& m = impl(user);
  auto at = m.begin_access();
  auto address = kSramBitbandBase + static_cast<std::uint32_t>(offset);
  auto target = sram_alias_target(offset);
  std::uint8_t byte = 0;
  if (!target || !m.read_mem(target->first, &byte, 1)) {
    fail_access(m, address, size, false);
    return 0;
  }
  std::uint32_t value = byte >> target->second & 1u;
  trace_sram_alias(m, address, size, false, value, at);
  m.end_access();
  return value;
}

// One read-modify-write of the byte, with nothing in between.
void on_sram_alias_write(uc_engine* uc, std::uint64_t offset, unsigned size, std::uint64_t value,
                         void* user) {
  auto& m = impl(user);
  auto at = m.begin_access();
  auto address = kSramBitbandBase + static_cast<std::uint32_t>(offset);
  auto target = sram_alias_target(offset);
  std::uint8_t byte = 0;
  if (!target || !m.read_mem(target->first, &byte, 1)) {
    fail_access(m, address, size, true);
    return;
  }
  const std::uint8_t mask = static_cast<std::uint8_t>(1u << target->second);
  byte = (value & 1u) ? byte | mask : byte & static_cast<std::uint8_t>(~mask);
  uc_mem_write(uc, target->first, &byte, 1);
  trace_sram_alias(m, address, size, true, static_cast<std::uint32_t>(value), at);
  m.end_access();
}

void trace_scs(Machine::Impl& m, std::uint32_t offset, unsigned size, bool write,
               std::uint32_t value, AccessContext at) {
  m.trace.record({at.tick, at.pc, kScsBase + offset, static_cast<std::uint8_t>(size), write, value,
                  SystemControlSpace::block_name(offset), SystemControlSpace::register_name(offset),
                  false});
}

std::uint64_t on_scs_read(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
  auto& m = impl(user);
  auto at = m.begin_access();
  auto off = static_cast<std::uint32_t>(offset);
  auto value = m.scs.read(off, size);
  if (!value) {
    fail_access(m, kScsBase + off, size, false);
    return 0;
  }
  trace_scs(m, off, size, false, *value, at);
  m.end_access();
  return *value;
}

void on_scs_write(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value,
                  void* user) {
  auto& m = impl(user);
  auto at = m.begin_access();
  auto off = static_cast<std::uint32_t>(offset);
  auto v = static_cast<std::uint32_t>(value);
  if (!m.scs.write(off, size, v)) {
    fail_access(m, kScsBase + off, size, true);
    return;
  }
  trace_scs(m, off, size, true, v, at);
  if (!m.scs.guest_error().empty()) {
    m.guest_errors.report({at.tick, at.pc, SystemControlSpace::block_name(off),
                           SystemControlSpace::register_name(off), m.scs.guest_error()});
  }
  // Enables, pending bits and priorities decide what is taken next: look at the boundary.
  m.end_slice_after_this_instruction();
  m.end_access();
}

// A fetch from an execute-never region of the memory map (peripherals, devices, system) is
// a MemManage fault; elsewhere a fetch that nothing answers is a bus error.
std::uint32_t fetch_fault_status(std::uint32_t address) {
  bool execute_never = (address >= 0x40000000 && address < 0x60000000) || address >= 0xA0000000;
  return execute_never ? fault_status::kInstructionAccessViolation
                       : fault_status::kInstructionBusError;
}

// YIELD, WFE and SEV are hints on the Cortex-M3 (no other processor to yield to or to
// signal) that Unicorn either does not decode or steps over and then reports as invalid.
bool is_hint_unicorn_lacks(uc_engine* uc, std::uint32_t pc) {
  std::uint16_t hw = 0;
  if (uc_mem_read(uc, pc, &hw, 2) != UC_ERR_OK) return false;
  return hw == 0xBF10 || hw == 0xBF20 || hw == 0xBF40;
}

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) {
  return a / b + (a % b != 0);
}

}  // namespace

void install_hooks(Machine::Impl& m) {
  // With an `until` address Unicorn drops the code translated there after every run, a
  // failed walk of the unmapped page at 0xFFFFFFFE each time; an empty set of exits costs nothing.
  check(uc_ctl_exits_enable(m.uc), "exit addresses");
  uc_hook h;
  // The machine's own code (see kMachineCodeBase) runs unseen.
  check(uc_hook_add(m.uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&on_code), &m, 0,
                    kMachineCodeBase - 1),
        "code hook");
  check(uc_hook_add(m.uc, &h, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&on_invalid_memory), &m,
                    1, 0),
        "memory hook");
  check(uc_hook_add(m.uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), &m, 1, 0),
        "interrupt hook");
  check(uc_mmio_map(m.uc, kPeripheralBase, kPeripheralSize,
                    on_bus_read<kPeripheralBase, &PeripheralBus::read>, &m,
                    on_bus_write<kPeripheralBase, &PeripheralBus::write>, &m),
        "peripheral region");
  check(uc_mmio_map(m.uc, kBitbandBase, kBitbandSize,
                    on_bus_read<kBitbandBase, &PeripheralBus::read_alias>, &m,
                    on_bus_write<kBitbandBase, &PeripheralBus::write_alias>, &m),
        "bit-band region");
  check(uc_mmio_map(m.uc, kSramBitbandBase, kSramBitbandSize, on_sram_alias_read, &m,
                    on_sram_alias_write, &m),
        "SRAM bit-band region");
  check(uc_mmio_map(m.uc, kScsBase, kScsSize, on_scs_read, &m, on_scs_write, &m),
        "system control space");
}

// An access happens at the tick its instruction starts; the hook has counted it already.
Tick Machine::Impl::access_tick() const {
  std::uint64_t before = slice_executed > 0 ? slice_executed - 1 : 0;
  return slice_start + before * ticks_per_instruction;
}

AccessContext Machine::Impl::begin_access() {
  ++mmio_accesses;
  Tick tick = in_slice ? access_tick() : scheduler.now();
  scheduler.advance_to(tick);
  return {tick, current_pc};
}

// A device may have scheduled an event sooner than the slice would end.
void Machine::Impl::end_access() {
  if (!in_slice) return;
  auto next = scheduler.next_event();
  if (!next) return;
  std::uint64_t needed =
      *next > slice_start ? ceil_div(*next - slice_start, ticks_per_instruction) : 0;
  needed = std::max(needed, slice_executed);
  if (needed < slice_budget) slice_budget = needed;
}

void Machine::Impl::end_slice_after_this_instruction() {
  if (in_slice) slice_budget = std::min(slice_budget, slice_executed);
}

uc_err Machine::Impl::run_slice(std::uint64_t budget, Tick start) {
  in_slice = true;
  slice_start = start;
  slice_executed = 0;
  slice_budget = budget;
  fetch_fault.reset();
  data_fault.reset();
  unmapped_access.reset();
  svc_raised = bkpt_hit = breakpoint_hit = loop_head_reached = watch_triggered = false;
  wfi_executed = false;
  stopped_on_purpose = false;
  loops.restart();
  it.active = false;
  std::uint32_t pc = read_reg(UC_ARM_REG_PC) & ~1u;
  uc_err err;
  if (auto into_block = run_into_it_block(pc, budget)) {
    err = *into_block;
  } else {
    // Inside a block (after an interrupt in it) the rest of the block is followed too.
    if (unsigned left = it_instructions_left(read_reg(UC_ARM_REG_XPSR))) track_it_block(pc, left);
    // WFI halts Unicorn's CPU; the machine does the sleeping itself (see sleep_until_woken).
    do {
      err = start_unicorn(pc, kNoExit);
      pc = read_reg(UC_ARM_REG_PC) & ~1u;
    } while (err == UC_ERR_OK && !stopped_on_purpose && slice_executed < slice_budget);
  }
  it.active = false;
  in_slice = false;
  instructions += slice_executed;
  scheduler.advance_to(slice_start + slice_executed * ticks_per_instruction);
  if (pending_ticks_per_instruction) {
    ticks_per_instruction = *pending_ticks_per_instruction;
    systick.set_cycle_ticks(ticks_per_instruction);
    pending_ticks_per_instruction.reset();
  }
  return err;
}

// What ended a slice, other than reaching its budget.
std::optional<StopReason> Machine::Impl::after_slice(uc_err err) {
  std::uint32_t pc = read_reg(UC_ARM_REG_PC) & ~1u;
  if (loops.probing() && !loop_head_reached) loops.end_probe();
  if (fetch_fault) {
    std::uint32_t target = *fetch_fault;
    if (target == kReturnSentinel) return StopReason::Returned;
    if (ipsr != 0 && target >= 0xFFFFFFF0) {
      exception_return(target | 1);
    } else {
      raise_fault(
          {fetch_fault_status(target), std::nullopt,
           fmt::format("instruction fetch from 0x{:08x} after pc 0x{:08x}", target, current_pc)},
          target);
    }
    return std::nullopt;
  }
  if (data_fault) {
    raise_fault(*data_fault, pc);
    return std::nullopt;
  }
  if (unmapped_access) {
    raise_fault(bus_error(*unmapped_access, unmapped_width, unmapped_write, pc), pc);
    return std::nullopt;
  }
  if (err == UC_ERR_INSN_INVALID && current_pc != pc && is_hint_unicorn_lacks(uc, current_pc)) {
    return std::nullopt;  // YIELD, WFE: Unicorn has stepped over it but calls it invalid
  }
  if (err == UC_ERR_INSN_INVALID && is_hint_unicorn_lacks(uc, pc)) {
    write_reg(UC_ARM_REG_PC, (pc + 2) | 1);  // SEV
    return std::nullopt;
  }
  if (err == UC_ERR_INSN_INVALID && !(read_reg(UC_ARM_REG_XPSR) & (1u << 24))) {
    // A branch to an address with bit 0 clear left the Thumb state.
    raise_fault({fault_status::kInvalidState, std::nullopt,
                 fmt::format("branch to 0x{:08x} in ARM state (address bit 0 clear) after pc "
                             "0x{:08x}",
                             pc, current_pc),
                 true},
                pc);
    return std::nullopt;
  }
  if (err == UC_ERR_INSN_INVALID) {
    raise_fault({fault_status::kUndefinedInstruction, std::nullopt,
                 fmt::format("undefined instruction at pc 0x{:08x}", pc)},
                pc);
    return std::nullopt;
  }
  if (err != UC_ERR_OK) {
    raise_fault({fault_status::kInvalidState, std::nullopt,
                 fmt::format("{} at pc 0x{:08x}", uc_strerror(err), pc)},
                pc);
    return std::nullopt;
  }
  if (svc_raised) {
    nvic.set_pending(kSvCall);
    // SVC is synchronous: when it cannot be taken now it escalates.
    if (!nvic.preempts(kSvCall, nvic.execution_priority(masks()))) {
      nvic.clear_pending(kSvCall);
      raise_fault({fault_status::kForced, std::nullopt,
                   fmt::format("SVC at pc 0x{:08x} with SVCall blocked", pc - 2)},
                  pc);
    }
    return std::nullopt;
  }
  if (bkpt_hit) return on_bkpt(current_pc);
  if (breakpoint_hit) {
    resume_breakpoint = pc;
    return StopReason::Breakpoint;
  }
  if (watch_triggered) return StopReason::Watchpoint;
  if (loop_head_reached) return on_loop_head();
  if (wfi_executed) sleeping = true;
  return std::nullopt;
}

std::optional<StopReason> Machine::Impl::on_bkpt(std::uint32_t pc) {
  std::uint16_t hw = 0;
  read_mem(pc, &hw, 2);
  if (semihosting && hw == kSemihostingBkpt) {
    // The calls reach flash and SRAM; a block anywhere else is not readable.
    auto inside = [](std::uint32_t at, std::size_t size, std::uint32_t base, std::uint32_t length) {
      return at >= base && at - base <= length && size <= length - (at - base);
    };
    SemihostingMemory memory{[this, inside](std::uint32_t at, void* out, std::size_t size) {
                               bool readable = inside(at, size, kFlashBase, kFlashSize) ||
                                               inside(at, size, kSramBase, kSramSize);
                               return readable && read_mem(at, out, size);
                             },
                             [this, inside](std::uint32_t at, const void* data, std::size_t size) {
                               return inside(at, size, kSramBase, kSramSize) &&
                                      uc_mem_write(uc, at, data, size) == UC_ERR_OK;
                             }};
    auto outcome = semihosting->call(read_reg(UC_ARM_REG_R0), read_reg(UC_ARM_REG_R1), memory,
                                     scheduler.now());
    write_reg(UC_ARM_REG_R0, outcome.r0);
    write_reg(UC_ARM_REG_PC, (pc + 2) | 1);
    if (!outcome.exit) return std::nullopt;
    program_exit = outcome.exit;
    return StopReason::Exited;
  }
  write_reg(UC_ARM_REG_PC, pc | 1);
  // With a debugger attached the core halts on the BKPT; without one it is a HardFault.
  if (halting_debug) return StopReason::Breakpoint;
  if (nvic.execution_priority(masks()) < 0) {
    enter_lockup(fmt::format("BKPT at pc 0x{:08x} in {}", pc, exception_name(ipsr)));
    return std::nullopt;
  }
  last_fault_cause = fmt::format("BKPT at pc 0x{:08x} with no debugger attached", pc);
  scs.record_hard_fault(fault_status::kDebugEvent);
  enter_exception(kHardFault, pc);
  return std::nullopt;
}

StopReason Machine::Impl::run(Tick deadline, std::uint64_t max_instructions,
                              bool stop_after_entry) {
  if (!loaded) throw std::logic_error("no firmware loaded");
  std::uint64_t limit =
      max_instructions > UINT64_MAX - instructions ? UINT64_MAX : instructions + max_instructions;
  watch_hit.reset();
  for (;;) {
    if (stop_requested.exchange(false, std::memory_order_relaxed)) return StopReason::Requested;
    scheduler.run_due();
    if (scs.take_reset_request()) reset_request = ResetCause::External;
    if (reset_request) do_reset(*reset_request);
    if (locked_up) {
      if (auto stop = idle_in_lockup(deadline, max_instructions != UINT64_MAX)) return *stop;
      continue;
    }
    if (sleeping) {
      // A debugger's step wakes the core, as a debug event does on the chip: the WFI is done,
      // and the step does not wait for an interrupt that may never come.
      if (stop_after_entry) sleeping = false;
      if (sleeping) {
        if (auto stop = sleep_until_woken(deadline)) return *stop;
        if (sleeping) continue;
      }
    }
    // A step is one instruction or one exception entry, never both.
    if (instructions >= limit) return StopReason::Deadline;
    if (take_pending_exception()) {
      resume_breakpoint.reset();
      if (stop_after_entry) return StopReason::Deadline;
      continue;
    }
    if (fast_forward && idle_loop.active && skip_idle_rounds(deadline, limit)) continue;
    Tick now = scheduler.now();
    if (now >= deadline) return StopReason::Deadline;
    Tick end = deadline;
    if (auto next = scheduler.next_event()) end = std::min(end, *next);
    std::uint64_t budget =
        std::min(ceil_div(end - now, ticks_per_instruction), limit - instructions);
    const bool in_idle_loop = idle_loop.active;
    uc_err err = run_slice(budget, now);
    if (slice_executed != budget || mmio_accesses != idle_loop.mmio_accesses) {
      idle_loop.active = false;
    } else if (in_idle_loop) {
      idle += slice_executed * ticks_per_instruction;  // rounds of the idle loop, spun
    }
    if (auto stop = after_slice(err)) return *stop;
  }
}

}  // namespace velmor
