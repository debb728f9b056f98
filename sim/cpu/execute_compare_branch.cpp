// CMP or TST followed by B<c>, as one entry: the compare sets the flags, then the branch's
// entry (the next one) is taken or passed, as if each had run on its own. Saves a dispatch on
// the commonest pair in compiled code.
#include "cpu/arith.hpp"
#include "cpu/execute.hpp"
#include "cpu/taken_branch.hpp"

namespace velmor::cpu {
namespace {

enum class Compare : std::uint8_t { CmpImm, CmpReg, TstImm, TstReg };

template <Compare K>
inline void compare(CoreState& s, const Instruction& in) {
  const std::uint32_t a = s.r.r[in.rn];
  if constexpr (K == Compare::CmpImm) {
    subtract_setting_flags(a, in.imm, s.r);
  } else if constexpr (K == Compare::CmpReg) {
    subtract_setting_flags(a, s.r.r[in.rm], s.r);
  } else if constexpr (K == Compare::TstImm) {
    set_nz(s, a & in.imm);
    if (in.has(inst_flag::kCarryKnown)) s.r.c = in.has(inst_flag::kCarrySet);
  } else {
    set_nz(s, a & s.r.r[in.rm]);
  }
}

template <Compare K, Condition C, bool Loop>
void compare_branch(CoreState& s, const Entry& e) {
  compare<K>(s, e.in);
  const Entry& branch = (&e)[1];
  if (condition_passed(C, s.r)) return take<Loop>(s, branch);
  return fall_through(s, (&branch)[1]);
}

template <Compare K, Condition C>
Handler pick_loop(bool loop) {
  return loop ? compare_branch<K, C, true> : compare_branch<K, C, false>;
}

template <Compare K>
Handler pick_condition(Condition cond, bool loop) {
  switch (cond) {
    case Condition::Eq:
      return pick_loop<K, Condition::Eq>(loop);
    case Condition::Ne:
      return pick_loop<K, Condition::Ne>(loop);
    case Condition::Cs:
      return pick_loop<K, Condition::Cs>(loop);
    case Condition::Cc:
      return pick_loop<K, Condition::Cc>(loop);
    case Condition::Mi:
      return pick_loop<K, Condition::Mi>(loop);
    case Condition::Pl:
      return pick_loop<K, Condition::Pl>(loop);
    case Condition::Vs:
      return pick_loop<K, Condition::Vs>(loop);
    case Condition::Vc:
      return pick_loop<K, Condition::Vc>(loop);
    case Condition::Hi:
      return pick_loop<K, Condition::Hi>(loop);
    case Condition::Ls:
      return pick_loop<K, Condition::Ls>(loop);
    case Condition::Ge:
      return pick_loop<K, Condition::Ge>(loop);
    case Condition::Lt:
      return pick_loop<K, Condition::Lt>(loop);
    case Condition::Gt:
      return pick_loop<K, Condition::Gt>(loop);
    case Condition::Le:
      return pick_loop<K, Condition::Le>(loop);
    default:
      return nullptr;
  }
}

}  // namespace

Handler compare_branch_handler(const Instruction& first, const Instruction& second) {
  if (second.op != Op::BCond) return nullptr;
  const bool loop = closes_loop(second);
  const bool plain = first.shift_amount == 0;  // a register operand without a shift
  switch (first.op) {
    case Op::CmpImm:
      return pick_condition<Compare::CmpImm>(second.cond, loop);
    case Op::CmpReg:
      return plain ? pick_condition<Compare::CmpReg>(second.cond, loop) : nullptr;
    case Op::TstImm:
      return pick_condition<Compare::TstImm>(second.cond, loop);
    case Op::TstReg:
      return plain ? pick_condition<Compare::TstReg>(second.cond, loop) : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
