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
void tell_block(CoreState& s, const Entry& first, const Entry& left);

}  // namespace velmor::cpu
