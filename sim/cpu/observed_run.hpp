// Telling an observer (cpu/observer.hpp) of each instruction. While one is set, the run loop
// runs one block at a time without chaining and tells of the instructions that ran once it is
// left; a block runs only as far as its entries show that (Entry::told), and where they show
// nothing one instruction at a time, so that each one's end is seen.
#pragma once
#include "cpu/block_cache.hpp"
#include "cpu/core_state.hpp"
#include "cpu/observer.hpp"

namespace velmor::cpu {

// Before the instruction `first` runs: its IT condition's outcome, read from the flags now.
Outcome condition_before(const CoreState& s, const Entry& first);
// After it ran and its one-instruction block was left at `left`.
void tell_observer(CoreState& s, const Entry& first, const Entry& left, Outcome before);
// After the block at `first`, whose entries can tell of it all (Entry::told), was left at
// `left`: the instructions that ran, at once. Inline: the run loop calls it for every block it
// runs observed.
inline void tell_block(CoreState& s, const Entry& first, const Entry& left) {
  // The instructions that ran have indexes below `end`. Left without running the entry it was
  // left at (the end of the block, a fault), the block did not leave at its last instruction.
  const unsigned end = left.index + (s.skipped ? 0 : 1);
  if (end <= first.index) return;
  RanBlock block;
  block.first_pc = first.pc;
  block.count = end - first.index;
  block.left_at_last = !s.skipped;
  block.code_generation = s.cache->generation();
  block.first = &first;
  s.observer->retired_block(block);
}

}  // namespace velmor::cpu
