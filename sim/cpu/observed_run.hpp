// Telling an observer (cpu/observer.hpp) of each instruction. While one is set, the run loop
// runs one instruction a block, so that each one's end is seen.
#pragma once
#include "cpu/core_state.hpp"
#include "cpu/observer.hpp"

namespace velmor::cpu {

// Before the instruction `first` runs: its IT condition's outcome, read from the flags now.
Outcome condition_before(const CoreState& s, const Entry& first);
// After it ran and its one-instruction block was left at `left`.
void tell_observer(CoreState& s, const Entry& first, const Entry& left, Outcome before);

}  // namespace velmor::cpu
