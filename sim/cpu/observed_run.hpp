// Telling an observer (cpu/observer.hpp) of each instruction. While one is set, the run loop
// runs one block at a time without chaining and tells of the instructions that ran once it is
// left; a block runs only as far as its entries show that (Entry::told), and where they show
// nothing one instruction at a time, so that each one's end is seen.
#pragma once
#include "cpu/core_state.hpp"
#include "cpu/observer.hpp"

namespace velmor::cpu {

// Before the instruction `first` runs: its IT condition's outcome, read from the flags now.
Outcome condition_before(const CoreState& s, const Entry& first);
// After it ran and its one-instruction block was left at `left`.
void tell_observer(CoreState& s, const Entry& first, const Entry& left, Outcome before);
// After the block at `first`, whose entries can tell of it all (Entry::told), was left at `left`: each instruction that
// ran, in order. Its conditional branch (the last instruction) was taken if the block was left
// there.
// Inline: the run loop calls it for every block it runs observed.
inline void tell_block(CoreState& s, const Entry& first, const Entry& left) {
  // The instructions that ran have indexes below `end`; a guard or align_sp entry shares its
  // instruction's index, and a fused entry's partners keep their own entries.
  Observer& observer = *s.observer;
  const unsigned end = left.index + (s.skipped ? 0 : 1);
  unsigned index = first.index;
  for (const Entry* e = &first; index < end; ++e) {
    if (e->index < index) continue;
    index = e->index + 1u;
    // Only a block's last instruction branches.
    Outcome outcome = Outcome::Unconditional;
    if (index == end && e->in.is_conditional_branch())
      outcome = e->index == left.index ? Outcome::Taken : Outcome::NotTaken;
    observer.retired(e->pc, e->in, outcome);
  }
}

}  // namespace velmor::cpu
