// Test harness: run a machine until it reaches a firmware symbol or until a condition holds.
// Running to a tick or for N instructions is Machine::run_until and Machine::run_instructions.
#pragma once
#include <functional>
#include <string_view>

#include "core/machine.hpp"

namespace velmor {

// Runs until the core is about to execute the first instruction of `symbol` (a function, or
// any code label), at most `budget` ticks from now. True when it got there; the machine then
// stands on that instruction. A run that starts on it goes on to reach it anew. Throws
// std::runtime_error naming the symbol when the firmware has none of that name.
bool run_to_symbol(Machine& m, std::string_view symbol, Tick budget);

// Runs until `done` holds, at most `budget` ticks from now, asking it before the run and then
// every `check_every` ticks (and at every breakpoint or watchpoint stop in between). True when
// it held. A locked core or a stop request ends the run early with false.
bool run_until_condition(Machine& m, const std::function<bool()>& done, Tick budget,
                         Tick check_every = 16);

}  // namespace velmor
