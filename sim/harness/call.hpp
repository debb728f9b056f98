// Test harness: call a firmware function by name on a machine, AAPCS style.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/machine.hpp"

namespace velmor {

struct CallResult {
  std::uint32_t r0 = 0;
  std::vector<BusAccess> trace;  // the accesses of this call alone, in order
  std::uint64_t instructions = 0;
};

// Runs `function` with up to four int arguments in r0-r3 on the current stack and returns
// r0 once it returns; the caller's core registers are then put back. Throws
// std::runtime_error naming the function when it is not in the symbol table, or when it does
// not return within `max_instructions` (or locks up, or stops at a breakpoint); the machine
// is then left where it stopped. The name may omit a C++ parameter list.
CallResult call_function(Machine& m, std::string_view function,
                         std::initializer_list<std::uint32_t> args = {},
                         std::uint64_t max_instructions = 1'000'000);

// Firmware globals by symbol name; throws when the symbol is missing.
std::uint32_t read_global(Machine& m, std::string_view symbol, unsigned width);
void write_global(Machine& m, std::string_view symbol, unsigned width, std::uint32_t value);

// Maps every peripheral of the register map as a plain register file holding its reset
// values, for tests that only look at the accesses a function makes.
class RegisterFileBoard;  // defined in harness/register_file.hpp

}  // namespace velmor
