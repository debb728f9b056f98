#include "cpu/observed_run.hpp"

#include "cpu/arith.hpp"

namespace velmor::cpu {

Outcome condition_before(const CoreState& s, const Entry& first) {
  // As the block cache places a guard: BKPT runs whatever its IT condition.
  const Condition cond = it_condition(first.it_before);
  if (first.it_before == 0 || cond == Condition::Always || first.in.op == Op::Bkpt) {
    return Outcome::Unconditional;
  }
  return condition_passed(cond, s.r) ? Outcome::Taken : Outcome::NotTaken;
}

void tell_observer(CoreState& s, const Entry& first, const Entry& left, Outcome before) {
  const bool at_instruction = left.index == 0;
  if (at_instruction && s.skipped) return;  // it faulted or stopped before it ran
  Outcome outcome = before;
  if (first.in.is_conditional_branch())
    outcome = at_instruction ? Outcome::Taken : Outcome::NotTaken;
  s.observer->retired(first.pc, first.in, outcome);
}

void RanBlock::for_each(
    const std::function<void(std::uint32_t, const Instruction&, Outcome)>& visit) const {
  // A guard or align_sp entry shares its instruction's index, and a fused entry's partners keep
  // their own entries.
  const unsigned end = first->index + count;
  unsigned index = first->index;
  for (const Entry* e = first; index < end; ++e) {
    if (e->index < index) continue;
    index = e->index + 1u;
    Outcome outcome = Outcome::Unconditional;
    if (index == end && e->in.is_conditional_branch())
      outcome = left_at_last ? Outcome::Taken : Outcome::NotTaken;
    visit(e->pc, e->in, outcome);
  }
}

}  // namespace velmor::cpu
