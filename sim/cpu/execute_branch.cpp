// Branches: B, B<c>, BL, BX, BLX, CBZ, CBNZ, TBB and TBH. A taken direct branch a short way
// back asks the machine whether it is a loop to stop at (SystemBus::backward_branch).
#include "cpu/arith.hpp"
#include "cpu/execute.hpp"
#include "cpu/memory.hpp"

namespace velmor::cpu {
namespace {

constexpr std::uint32_t kLoopReach = 32;

inline void take(CoreState& s, const Entry& e) {
  const std::uint32_t target = e.pc + 4 + e.in.imm;
  if (e.pc - target <= kLoopReach) [[unlikely]] {
    s.current = &e;
    s.r.r[15] = e.pc;
    if (s.bus->backward_branch(e.pc, target)) {
      return stop_after(s, e, ExitKind::LoopHead, 0, target);
    }
  }
  s.r.r[15] = target;
  return leave(s, e);
}

void branch(CoreState& s, const Entry& e) {
  return take(s, e);
}

void branch_conditional(CoreState& s, const Entry& e) {
  if (condition_passed(e.in.cond, s.r)) return take(s, e);
  return next(s, e);
}

template <bool NonZero>
void compare_and_branch(CoreState& s, const Entry& e) {
  if ((s.r.r[e.in.rn] != 0) == NonZero) return take(s, e);
  return next(s, e);
}

void branch_link(CoreState& s, const Entry& e) {
  s.r.r[14] = (e.pc + 4) | 1;
  s.r.r[15] = e.pc + 4 + e.in.imm;
  return leave(s, e);
}

void branch_exchange(CoreState& s, const Entry& e) {
  return bx_write_pc(s, e, s.r.r[e.in.rm]);
}

// BLXWritePC: no exception return through BLX.
void branch_link_exchange(CoreState& s, const Entry& e) {
  const std::uint32_t target = s.r.r[e.in.rm];
  s.r.r[14] = (e.pc + 2) | 1;
  s.r.thumb = target & 1;
  s.r.r[15] = target & ~1u;
  return leave(s, e);
}

template <unsigned W>
void table_branch(CoreState& s, const Entry& e) {
  const std::uint32_t address = s.r.r[e.in.rn] + W * s.r.r[e.in.rm];
  if (misaligned_trapped<W>(s, address)) {
    return raise_fault(s, e, FaultKind::Unaligned, address, W);
  }
  const Loaded entry = load<W>(s, e, address);
  if (!entry.ok) return;
  s.r.r[15] = e.pc + 4 + 2 * entry.value;
  return leave(s, e);
}

}  // namespace

Handler branch_handler(const Instruction& in) {
  switch (in.op) {
    case Op::B:
      return branch;
    case Op::BCond:
      return branch_conditional;
    case Op::Cbz:
      return compare_and_branch<false>;
    case Op::Cbnz:
      return compare_and_branch<true>;
    case Op::Bl:
      return branch_link;
    case Op::Bx:
      return branch_exchange;
    case Op::Blx:
      return branch_link_exchange;
    case Op::Tbb:
      return table_branch<1>;
    case Op::Tbh:
      return table_branch<2>;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
