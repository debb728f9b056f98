// CMP of the low words and SBCS of the high words, the comparison of two 64-bit values that
// compilers emit, as one entry, with the B<c> on its outcome when one follows. The CMP's flags
// are all overwritten by the SBCS, so only the SBCS's are stored; its borrow in is the CMP's
// borrow out, taken from the host's flags.
#include "cpu/arith.hpp"
#include "cpu/execute.hpp"
#include "cpu/taken_branch.hpp"

namespace velmor::cpu {
namespace {

// low_a - low_b, then high_a - high_b - borrow: the SBCS's result, its flags set in `r`.
inline std::uint32_t subtract_wide(std::uint32_t low_a, std::uint32_t low_b, std::uint32_t high_a,
                                   std::uint32_t high_b, Registers& r) {
#if defined(__x86_64__)
  asm("cmpl %[lb], %[la]\n\tsbbl %[hb], %[ha]\n\tsets %[n]\n\tsetz %[z]\n\tsetnc %[c]\n\t"
      "seto %[v]"
      : [ha] "+r"(high_a), [n] "=m"(r.n), [z] "=m"(r.z), [c] "=m"(r.c), [v] "=m"(r.v)
      : [la] "r"(low_a), [lb] "r"(low_b), [hb] "r"(high_b)
      : "cc");
  return high_a;
#else
  return set_flags_of(add_with_carry(high_a, ~high_b, low_a >= low_b), r);
#endif
}

template <bool Immediate>
inline void compare_wide(CoreState& s, const Entry& e) {
  const Instruction& low = e.in;
  const Instruction& high = (&e)[1].in;
  const std::uint32_t low_b = Immediate ? low.imm : s.r.r[low.rm];
  s.r.r[high.rd] = subtract_wide(s.r.r[low.rn], low_b, s.r.r[high.rn], s.r.r[high.rm], s.r);
}

template <bool Immediate>
void wide_compare(CoreState& s, const Entry& e) {
  compare_wide<Immediate>(s, e);
  return go(s, (&e)[2]);
}

// The entry after the pair is B<c>.
template <bool Immediate, Condition C, bool Loop>
void wide_compare_branch(CoreState& s, const Entry& e) {
  compare_wide<Immediate>(s, e);
  const Entry& branch = (&e)[2];
  if (condition_passed(C, s.r)) return take<Loop>(s, branch);
  return fall_through<true>(s, (&branch)[1]);
}

template <bool Immediate, Condition C>
Handler pick_loop(bool loop) {
  return loop ? wide_compare_branch<Immediate, C, true> : wide_compare_branch<Immediate, C, false>;
}

template <bool Immediate>
Handler pick_branch(Condition cond, bool loop) {
  switch (cond) {
    case Condition::Eq:
      return pick_loop<Immediate, Condition::Eq>(loop);
    case Condition::Ne:
      return pick_loop<Immediate, Condition::Ne>(loop);
    case Condition::Cs:
      return pick_loop<Immediate, Condition::Cs>(loop);
    case Condition::Cc:
      return pick_loop<Immediate, Condition::Cc>(loop);
    case Condition::Mi:
      return pick_loop<Immediate, Condition::Mi>(loop);
    case Condition::Pl:
      return pick_loop<Immediate, Condition::Pl>(loop);
    case Condition::Vs:
      return pick_loop<Immediate, Condition::Vs>(loop);
    case Condition::Vc:
      return pick_loop<Immediate, Condition::Vc>(loop);
    case Condition::Hi:
      return pick_loop<Immediate, Condition::Hi>(loop);
    case Condition::Ls:
      return pick_loop<Immediate, Condition::Ls>(loop);
    case Condition::Ge:
      return pick_loop<Immediate, Condition::Ge>(loop);
    case Condition::Lt:
      return pick_loop<Immediate, Condition::Lt>(loop);
    case Condition::Gt:
      return pick_loop<Immediate, Condition::Gt>(loop);
    case Condition::Le:
      return pick_loop<Immediate, Condition::Le>(loop);
    default:
      return nullptr;
  }
}

// CMP rn, rm (not shifted) or CMP rn, #imm, then SBCS rd, rn, rm (not shifted).
bool is_wide_compare(const Instruction& low, const Instruction& high) {
  const bool compare = low.op == Op::CmpImm || (low.op == Op::CmpReg && low.shift_amount == 0);
  return compare && high.op == Op::SbcReg && high.sets_flags() && high.shift_amount == 0;
}

}  // namespace

Handler wide_compare_handler(const Instruction& low, const Instruction& high,
                             const Instruction* branch) {
  if (!is_wide_compare(low, high)) return nullptr;
  const bool immediate = low.op == Op::CmpImm;
  if (branch) {
    const bool loop = closes_loop(*branch);
    return immediate ? pick_branch<true>(branch->cond, loop)
                     : pick_branch<false>(branch->cond, loop);
  }
  return immediate ? wide_compare<true> : wide_compare<false>;
}

}  // namespace velmor::cpu
