// Idle fast-forward and handler-loop lockup detection, at a loop head the detector found.
//
// First stop at the head: the loop body is decoded; only loads, compares and branches pass.
// The next slice runs exactly one iteration (the probe). When that iteration leaves every
// register as it found it and reached no device, the loop is a fixed point: with memory
// unchanged (nothing but the core writes it, and the core only loads) it spins until an
// event or an interrupt. Whole iterations up to the next event are then skipped; the partial
// iteration before the event still executes, so the event falls on the same instruction.
#include <algorithm>

#include "core/machine_impl.hpp"

namespace velmor {

namespace {

constexpr int kSnapshotRegs[] = {UC_ARM_REG_R0,     UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
                                 UC_ARM_REG_R4,     UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
                                 UC_ARM_REG_R8,     UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
                                 UC_ARM_REG_R12,    UC_ARM_REG_SP, UC_ARM_REG_LR,  UC_ARM_REG_XPSR,
                                 UC_ARM_REG_PRIMASK};
static_assert(std::size(kSnapshotRegs) == 17);

// Bounds one skip when no event and no deadline limit it.
constexpr std::uint64_t kLongestSkip = std::uint64_t{1} << 40;

}  // namespace

std::optional<StopReason> Machine::Impl::on_loop_head(Tick deadline,
                                                      std::uint64_t instruction_limit) {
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
    for (std::size_t n = 0; n < std::size(kSnapshotRegs); ++n) {
      probe.registers[n] = read_reg(kSnapshotRegs[n]);
    }
    probe.mmio_accesses = mmio_accesses;
    probe.ipsr = ipsr;
    probe_start_instructions = instructions;
    loops.begin_probe();
    return std::nullopt;
  }

  loops.end_probe();
  bool fixed_point = mmio_accesses == probe.mmio_accesses && ipsr == probe.ipsr;
  for (std::size_t n = 0; fixed_point && n < std::size(kSnapshotRegs); ++n) {
    fixed_point = probe.registers[n] == read_reg(kSnapshotRegs[n]);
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
  idle_loop = {true, loops.head(), loops.tail() + ((branch & 0xF800) >= 0xE800 ? 4u : 2u),
               iteration, mmio_accesses};
  skip_idle_rounds(deadline, instruction_limit, iteration);
  return std::nullopt;
}

void Machine::Impl::skip_idle_rounds(Tick deadline, std::uint64_t instruction_limit,
                                     std::uint64_t iteration) {
  Tick now = scheduler.now();
  Tick end = deadline;
  if (auto next = scheduler.next_event()) end = std::min(end, *next);
  if (end <= now) return;
  std::uint64_t available = std::min((end - now) / ticks_per_instruction, kLongestSkip);
  available = std::min(available, instruction_limit - instructions);
  std::uint64_t skipped = available / iteration * iteration;
  instructions += skipped;
  idle += skipped * ticks_per_instruction;
  scheduler.advance_to(now + skipped * ticks_per_instruction);
}

// Every round from any point of the body comes back to that point with the same state, so
// whole rounds may be skipped from wherever the last event left the core in the loop.
void Machine::Impl::resume_idle_loop(Tick deadline, std::uint64_t instruction_limit) {
  std::uint32_t pc = read_reg(UC_ARM_REG_PC) & ~1u;
  if (pc < idle_loop.head || pc >= idle_loop.end || mmio_accesses != idle_loop.mmio_accesses) {
    idle_loop.active = false;
    return;
  }
  skip_idle_rounds(deadline, instruction_limit, idle_loop.iteration);
}

}  // namespace velmor
