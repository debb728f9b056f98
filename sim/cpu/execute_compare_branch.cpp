// CMP or TST followed by B<c> or by the first instruction of an IT block, as one entry: the
// compare sets the flags, then the branch's entry (the next one) is taken or passed, or the IT
// condition's guard (the next one) is decided, as if each had run on its own. Saves a dispatch
// on the commonest pairs in compiled code.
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
  return fall_through<true>(s, (&branch)[1]);
}

// The next entry is the guard of an instruction under IT condition C (see BlockCache): passed,
// on to the instruction; failed, past it.
template <Compare K, Condition C>
void compare_guard(CoreState& s, const Entry& e) {
  compare<K>(s, e.in);
  return go(s, condition_passed(C, s.r) ? (&e)[2] : (&e)[3]);
}

enum class Then : std::uint8_t { Branch, LoopBranch, Guard };

template <Compare K, Condition C>
Handler pick_then(Then then) {
  switch (then) {
    case Then::Branch:
      return compare_branch<K, C, false>;
    case Then::LoopBranch:
      return compare_branch<K, C, true>;
    default:
      return compare_guard<K, C>;
  }
}

template <Compare K>
Handler pick_condition(Condition cond, Then then) {
  switch (cond) {
    case Condition::Eq:
      return pick_then<K, Condition::Eq>(then);
    case Condition::Ne:
      return pick_then<K, Condition::Ne>(then);
    case Condition::Cs:
      return pick_then<K, Condition::Cs>(then);
    case Condition::Cc:
      return pick_then<K, Condition::Cc>(then);
    case Condition::Mi:
      return pick_then<K, Condition::Mi>(then);
    case Condition::Pl:
      return pick_then<K, Condition::Pl>(then);
    case Condition::Vs:
      return pick_then<K, Condition::Vs>(then);
    case Condition::Vc:
      return pick_then<K, Condition::Vc>(then);
    case Condition::Hi:
      return pick_then<K, Condition::Hi>(then);
    case Condition::Ls:
      return pick_then<K, Condition::Ls>(then);
    case Condition::Ge:
      return pick_then<K, Condition::Ge>(then);
    case Condition::Lt:
      return pick_then<K, Condition::Lt>(then);
    case Condition::Gt:
      return pick_then<K, Condition::Gt>(then);
    case Condition::Le:
      return pick_then<K, Condition::Le>(then);
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

Handler pick_compare(const Instruction& compare, Condition cond, Then then) {
  const bool plain = compare.shift_amount == 0;  // a register operand without a shift
  switch (compare.op) {
    case Op::CmpImm:
      return pick_condition<Compare::CmpImm>(cond, then);
    case Op::CmpReg:
      return plain ? pick_condition<Compare::CmpReg>(cond, then) : nullptr;
    case Op::TstImm:
      return pick_condition<Compare::TstImm>(cond, then);
    case Op::TstReg:
      return plain ? pick_condition<Compare::TstReg>(cond, then) : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

Handler compare_branch_handler(const Instruction& first, const Instruction& second) {
  if (second.op != Op::BCond) return nullptr;
  return pick_compare(first, second.cond, closes_loop(second) ? Then::LoopBranch : Then::Branch);
}

Handler compare_guard_handler(const Instruction& first, Condition cond) {
  return pick_compare(first, cond, Then::Guard);
}

}  // namespace velmor::cpu
