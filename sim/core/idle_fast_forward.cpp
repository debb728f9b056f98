// Idle fast-forward and handler-loop lockup detection, at a loop head the detector found.
//
// First stop at the head: the loop body is decoded; only loads, compares and branches pass.
// The next slice runs exactly one iteration (the probe). When that iteration leaves every
// register as it found it and reached no device, the loop is a fixed point: with memory
// unchanged (nothing but the core writes it, and the core only loads) it spins until an
// event or an interrupt. Whole iterations up to the next event are then skipped; the part of
// an iteration before the event still executes when the core is needed again, so every
// interrupt lands on the very instruction it would have without skipping.
#include <algorithm>

#include "core/core_registers.hpp"
#include "core/machine_impl.hpp"

namespace velmor {

namespace {

// What one round of a loop must leave as it found it: the core registers (the PC is the loop
// head both times) and PRIMASK.
std::uint32_t snapshot_register(Machine::Impl& m, std::size_t n) {
  return n < kCoreRegisterCount ? m.read_reg(kCoreRegisterIds[n])
                                : m.read_special(UC_ARM_REG_PRIMASK);
}

// Bounds one skip when no event and no deadline limit it.
constexpr std::uint64_t kLongestSkip = std::uint64_t{1} << 40;

}  // namespace

std::optional<StopReason> Machine::Impl::on_loop_head() {
  loop_head_reached = false;
  if (!loops.probing()) {
    auto fetch = [this](std::uint32_t address) -> std::optional<std::uint16_t> {
      std::uint16_t hw;
      if (uc_mem_read(uc, address, &hw, 2) != UC_ERR_OK) return std::nullopt;
      return hw;
    };
    auto body = decode_wait_loop(loops.head(), loops.tail(), fetch);
    bool useful = body && (fast_forward || (ipsr != 0 && body->branch_to_self));
    if (!useful) {
      loops.reject();
      return std::nullopt;
    }
    probe.body = *body;
    for (std::size_t n = 0; n < probe.registers.size(); ++n) {
      probe.registers[n] = snapshot_register(*this, n);
    }
    probe.mmio_accesses = mmio_accesses;
    probe.ipsr = ipsr;
    probe_start_instructions = instructions;
    loops.begin_probe();
    return std::nullopt;
  }

  loops.end_probe();
  bool fixed_point = mmio_accesses == probe.mmio_accesses && ipsr == probe.ipsr;
  for (std::size_t n = 0; fixed_point && n < probe.registers.size(); ++n) {
    fixed_point = probe.registers[n] == snapshot_register(*this, n);
  }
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
  if (!fast_forward) {
    loops.reject();
    return std::nullopt;
  }
  std::uint64_t iteration = instructions - probe_start_instructions;
  if (iteration == 0) return std::nullopt;
  std::uint16_t branch = 0;
  uc_mem_read(uc, loops.tail(), &branch, 2);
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

bool Machine::Impl::core_needed() {
  if (stop_requested.load(std::memory_order_relaxed) || reset_request || scs.reset_requested()) {
    return true;
  }
  if (!idle_loop.active || pending_ticks_per_instruction) return true;
  auto next = nvic.highest_pending();
  return next && nvic.preempts(*next, nvic.execution_priority(masks()));
}

// Every round from any point of the body comes back to that point with the same state, so
// whole rounds may be skipped from wherever the core is in the loop. An event that falls
// inside a round fires with the core left at the start of that round (it reads no device
// and nothing else writes its memory, so where exactly it is does not matter to the event);
// the core catches up the part of the round as soon as anything needs it: an interrupt to
// take, a reset, a register read, a memory write, the end of the run.
bool Machine::Impl::idle_through_events(Tick deadline, std::uint64_t instruction_limit) {
  std::uint32_t pc = read_reg(UC_ARM_REG_PC) & ~1u;
  if (pc < idle_loop.head || pc >= idle_loop.end || mmio_accesses != idle_loop.mmio_accesses) {
    idle_loop.active = false;
    return false;
  }
  bool fired = false;
  Tick core = scheduler.now();
  for (;;) {
    auto next = scheduler.next_event();
    Tick end = next ? std::min(*next, deadline) : deadline;
    core = skip_rounds(core, end, instruction_limit, idle_loop.iteration);
    // Events due at the deadline fire too, as they do when the core spins up to it.
    if (!next || *next > deadline || stop_requested.load(std::memory_order_relaxed)) break;
    std::uint64_t partial = (*next - core + ticks_per_instruction - 1) / ticks_per_instruction;
    if (partial > instruction_limit - instructions) break;
    lag_from = core;
    lagging = true;
    scheduler.advance_to(*next);
    scheduler.run_due();
    fired = true;
    if (!lagging) return true;  // a callback needed the core and it caught up
    if (core_needed()) break;
  }
  if (scheduler.now() > core) {
    lag_from = core;
    lagging = true;
    catch_up();
  } else {
    lagging = false;
    scheduler.advance_to(core);
  }
  return fired;
}

void Machine::Impl::catch_up() {
  if (!lagging) return;
  lagging = false;
  Tick target = scheduler.now();
  std::uint64_t partial = (target - lag_from + ticks_per_instruction - 1) / ticks_per_instruction;
  if (partial == 0) return;
  run_slice(partial, lag_from);
  if (slice_executed != partial) idle_loop.active = false;
}

}  // namespace velmor
