/*
 * Keeps a snapshot of one loop round and later tells whether the same loop is in that state again.
 * remember() finds the registers the instructions use and the memory they load, and keeps nothing
 * if any step is in doubt; round_from() compares the current state with the snapshot and returns
 * the stored round number on a full match.
 */
#include "core/remembered_round.hpp"

#include <bit>

#include "core/loop_loads.hpp"

namespace velmor {

namespace {

using cpu::Op;

// Instructions whose registers read and written the decoder lists in full; flags are part of
// xPSR, which is compared whole.
bool lists_its_registers(const cpu::Instruction& i) {
  // Relies on the order of Op: whatever is placed up to CmnReg is accepted here.
  if (i.op <= Op::CmnReg) return true;  // data processing
  switch (i.op) {
    case Op::Uxtb:
    case Op::Uxth:
    case Op::Sxtb:
    case Op::Sxth:
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadLiteral:
    case Op::B:
    case Op::BCond:
    case Op::Nop:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::uint16_t> RememberedRound::round_registers(std::uint32_t head,
                                                              std::uint32_t tail,
                                                              const HalfwordFetch& fetch) {
  // Register 15 is compared for every loop, whatever its instructions list.
  std::uint16_t used = 1u << 15;
  for (std::uint32_t at = head; at <= tail;) {
    auto i = read_instruction(fetch, at);
    // The walk is in address order, so a branch before the tail could make the real path differ
    // from it.
    if (!i || !lists_its_registers(*i) || (i->is_branch() && at != tail)) return std::nullopt;
    used |= i->read_registers() | i->written_registers();
    at += i->size;
  }
  return used;
}

void RememberedRound::remember(std::uint32_t head, std::uint32_t tail, const cpu::Registers& regs,
                               std::uint64_t round, const HalfwordFetch& fetch) {
  // Cleared first, so an early return leaves no round remembered rather than the previous one.
  kept_ = false;
  const auto registers = round_registers(head, tail, fetch);
  if (!registers) return;
  const auto loads = round_loads(head, tail, fetch, [&regs](int n) { return regs.r[n]; });
  if (!loads) return;
  std::vector<Halfword> memory;
  for (const PolledLoad& load : *loads) {
    if (load.width == 0 || load.address % load.width != 0) return;
    // Memory is kept in aligned halfwords: a byte load at 0x20000003 keeps 0x20000002, a word load
    // at 0x20000004 keeps two.
    for (std::uint32_t at = load.address & ~1u; at < load.address + load.width; at += 2) {
      auto value = fetch(at);
      if (!value) return;
      memory.push_back({at, *value});
    }
  }
  head_ = head;
  tail_ = tail;
  registers_ = *registers;
  for (unsigned n = 0; n < 16; ++n) values_[n] = regs.r[n];
  xpsr_ = regs.xpsr();
  primask_ = regs.primask;
  memory_ = std::move(memory);
  round_ = round;
  kept_ = true;
}

std::optional<std::uint64_t> RememberedRound::round_from(std::uint32_t head, std::uint32_t tail,
                                                         const cpu::Registers& regs,
                                                         const CodeMemory& memory) const {
  if (!kept_ || head != head_ || tail != tail_) return std::nullopt;
  if (regs.xpsr() != xpsr_ || regs.primask != primask_) return std::nullopt;
  // Registers the loop does not use may differ without spoiling the match.
  for (std::uint16_t left = registers_; left != 0; left &= left - 1) {
    const int n = std::countr_zero(left);
    if (regs.r[n] != values_[n]) return std::nullopt;
  }
  // The registers already match, so the loads would use the same addresses and only the values
  // there need comparing.
  for (const Halfword& h : memory_) {
    if (memory.halfword(h.address) != h.value) return std::nullopt;
  }
  return round_;
}

}  // namespace velmor
