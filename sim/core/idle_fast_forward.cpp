// Idle fast-forward and handler-loop lockup detection, at a loop head the detector found.
//
// First stop at the head: the loop body is decoded; only loads, compares and branches pass.
// The next slice runs exactly one iteration (the probe). When that iteration leaves every
// register as it found it and reached no device, the loop is a fixed point: with memory
// unchanged (nothing but the core writes it, and the core only loads) it spins until an
// event or an interrupt. With fast-forward, whole iterations up to the next event are then
// skipped and the part of an iteration before the event runs as a slice, so every interrupt
// lands on the very instruction it would have without skipping. Either way the time the core
// spends in such a loop counts as idle.
#include <algorithm>

#include "core/core_registers.hpp"
#include "core/machine_impl.hpp"

namespace velmor {

namespace {

// What one round of a loop must leave as it found it: the core registers (the PC is the loop
// head both times) and PRIMASK. The core registers come in one call into Unicorn.
std::array<std::uint32_t, 18> snapshot_registers(Machine::Impl& m) {
  std::array<std::uint32_t, 18> registers{};
  m.read_core_registers(registers.data());
  registers[kCoreRegisterCount] = m.read_system_reg(UC_ARM_REG_PRIMASK);
  return registers;
}

// Bounds one skip when no event and no deadline limit it.
constexpr std::uint64_t kLongestSkip = std::uint64_t{1} << 40;

}  // namespace

std::optional<StopReason> Machine::Impl::on_loop_head() {
  loop_head_reached = false;
  if (!loops.probing()) {
    auto fetch = [this](std::uint32_t address) -> std::optional<std::uint16_t> {
      std::uint16_t hw;
      if (!read_mem(address, &hw, 2)) return std::nullopt;
      return hw;
    };
    auto body = decode_wait_loop(loops.head(), loops.tail(), fetch);
    if (!body) {
      loops.reject();
      return std::nullopt;
    }
    probe.body = *body;
    probe.registers = snapshot_registers(*this);
    probe.mmio_accesses = mmio_accesses;
    probe.ipsr = ipsr;
    probe_start_instructions = instructions;
    loops.begin_probe();
    return std::nullopt;
  }

  loops.end_probe();
  bool fixed_point = mmio_accesses == probe.mmio_accesses && ipsr == probe.ipsr &&
                     probe.registers == snapshot_registers(*this);
  if (!fixed_point) {
    loops.reject();
    return std::nullopt;
  }
  std::uint32_t pc = loops.head();
  if (ipsr != 0 && probe.body.branch_to_self) {
    if (!lockup || lockup->pc != pc) {
      lockup = describe_handler_loop(pc);
      return StopReason::Locked;
    }
  }
  // Found idle whether its rounds are then skipped or spun, so that idle time is the same.
  std::uint64_t iteration = instructions - probe_start_instructions;
  if (iteration == 0) return std::nullopt;
  std::uint16_t branch = 0;
  read_mem(loops.tail(), &branch, 2);
  idle_loop = {true, loops.head(), loops.tail() + instruction_size(branch), iteration,
               mmio_accesses};
  return std::nullopt;
}

Tick Machine::Impl::skip_rounds(Tick from, Tick end, std::uint64_t instruction_limit,
                                std::uint64_t iteration) {
  if (end <= from) return from;
  std::uint64_t available = std::min((end - from) / ticks_per_instruction, kLongestSkip);
  available = std::min(available, instruction_limit - instructions);
  std::uint64_t skipped = available / iteration * iteration;
  instructions += skipped;
  idle += skipped * ticks_per_instruction;
  return from + skipped * ticks_per_instruction;
}

// Every round from any point of the body comes back to that point with the same state, so
// whole rounds may be skipped from wherever the core is in the loop, up to the last one that
// ends before the next event or the deadline. The part of a round before the event then runs as
// an ordinary slice, so the event fires with the core exactly where spinning would have it,
// and a stop, a register read or a memory write between rounds finds the core up to date.
bool Machine::Impl::skip_idle_rounds(Tick deadline, std::uint64_t instruction_limit) {
  // A stop or a reset asked for (by an event, say) ends the run at this very instruction.
  if (stop_requested.load(std::memory_order_relaxed) || reset_request || scs.reset_requested() ||
      pending_ticks_per_instruction) {
    return false;
  }
  std::uint32_t pc = read_reg(UC_ARM_REG_PC) & ~1u;
  if (pc < idle_loop.head || pc >= idle_loop.end || mmio_accesses != idle_loop.mmio_accesses) {
    idle_loop.active = false;
    return false;
  }
  Tick now = scheduler.now();
  auto next = scheduler.next_event();
  Tick end = next ? std::min(*next, deadline) : deadline;
  Tick after = skip_rounds(now, end, instruction_limit, idle_loop.iteration);
  if (after == now) return false;
  scheduler.advance_to(after);
  return true;
}

}  // namespace velmor
