// Branches: B, B<c>, BL, BX, BLX, CBZ, CBNZ, TBB and TBH. A taken direct branch a short way
// back asks the machine whether it is a loop to stop at (SystemBus::backward_branch).
#include "cpu/arith.hpp"
#include "cpu/chain.hpp"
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
  return continue_at(s, e, target);
}

void branch(CoreState& s, const Entry& e) {
  return take(s, e);
}

template <Condition C>
void branch_conditional(CoreState& s, const Entry& e) {
  if (condition_passed(C, s.r)) return take(s, e);
  return next(s, e);
}

Handler pick_conditional(Condition cond) {
  switch (cond) {
    case Condition::Eq:
      return branch_conditional<Condition::Eq>;
    case Condition::Ne:
      return branch_conditional<Condition::Ne>;
    case Condition::Cs:
      return branch_conditional<Condition::Cs>;
    case Condition::Cc:
      return branch_conditional<Condition::Cc>;
    case Condition::Mi:
      return branch_conditional<Condition::Mi>;
    case Condition::Pl:
      return branch_conditional<Condition::Pl>;
    case Condition::Vs:
      return branch_conditional<Condition::Vs>;
    case Condition::Vc:
      return branch_conditional<Condition::Vc>;
    case Condition::Hi:
      return branch_conditional<Condition::Hi>;
    case Condition::Ls:
      return branch_conditional<Condition::Ls>;
    case Condition::Ge:
      return branch_conditional<Condition::Ge>;
    case Condition::Lt:
      return branch_conditional<Condition::Lt>;
    case Condition::Gt:
      return branch_conditional<Condition::Gt>;
    default:
      return branch_conditional<Condition::Le>;
  }
}

template <bool NonZero>
void compare_and_branch(CoreState& s, const Entry& e) {
  if ((s.r.r[e.in.rn] != 0) == NonZero) return take(s, e);
  return next(s, e);
}

void branch_link(CoreState& s, const Entry& e) {
  s.r.r[14] = (e.pc + 4) | 1;
  return continue_at(s, e, e.pc + 4 + e.in.imm);
}

void branch_exchange(CoreState& s, const Entry& e) {
  return bx_continue(s, e, s.r.r[e.in.rm]);
}

// BLXWritePC: no exception return through BLX.
void branch_link_exchange(CoreState& s, const Entry& e) {
  const std::uint32_t target = s.r.r[e.in.rm];
  s.r.r[14] = (e.pc + 2) | 1;
  s.r.thumb = target & 1;
  if (!s.r.thumb) {
    s.r.r[15] = target & ~1u;
    return leave(s, e);
  }
  return continue_at(s, e, target & ~1u);
}

template <unsigned W>
void table_branch(CoreState& s, const Entry& e) {
  const std::uint32_t address = s.r.r[e.in.rn] + W * s.r.r[e.in.rm];
  if (misaligned_trapped<W>(s, address)) {
    return raise_fault(s, e, FaultKind::Unaligned, address, W);
  }
  const Loaded entry = load<W>(s, e, address);
  if (!entry.ok) return;
  return continue_at(s, e, e.pc + 4 + 2 * entry.value);
}

}  // namespace

Handler branch_handler(const Instruction& in) {
  switch (in.op) {
    case Op::B:
      return branch;
    case Op::BCond:
      return pick_conditional(in.cond);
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
