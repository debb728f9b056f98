// What a run executed, for coverage and profiles: counts by instruction address, the calls
// between functions with their inclusive costs, and the totals. Made by ExecutionRecorder.
#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "core/time.hpp"

namespace velmor {

struct AddressCounts {
  std::uint64_t executed = 0;  // times the instruction ran (skipped by its IT condition too)
  Tick ticks = 0;              // its own ticks, with idle time charged to it
  // For B<c>, CBZ, CBNZ and instructions an IT governs: branched or condition passed, and not.
  std::uint64_t taken = 0, not_taken = 0;
  // At a function's first instruction: the times control came to it from outside the function.
  std::uint64_t entries = 0;
};

struct CallCost {
  std::uint64_t calls = 0;
  std::uint64_t instructions = 0;  // inclusive: the callee and everything it called
  Tick ticks = 0;
};

// A call from the instruction at `site` to the function starting at `callee`. An exception
// handler is called from the instruction it interrupted.
struct CallEdge {
  std::uint32_t site = 0;
  std::uint32_t callee = 0;
  auto operator<=>(const CallEdge&) const = default;
};

struct ExecutionRecord {
  std::map<std::uint32_t, AddressCounts> addresses;  // the instructions that ran
  std::map<CallEdge, CallCost> calls;
  std::uint64_t instructions = 0;  // equals the sum of `executed`
  Tick ticks = 0;                  // equals the sum of `ticks`
};

}  // namespace velmor
