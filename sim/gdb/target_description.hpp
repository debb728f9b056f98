// The target description GDB reads through qXfer:features:read:target.xml. It names the
// M-profile register set; without it GDB assumes an A-profile core with FPA registers. The
// m-system feature adds the stack pointers and the system registers (`info registers msp`).
// And the memory map GDB reads through qXfer:memory-map:read (`info mem`, `load`).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gdb/debug_target.hpp"

namespace velmor::gdb {

// Protocol register numbers in the description: xPSR as in GDB's own M-profile numbering, then
// msp, psp, primask, basepri, faultmask and control.
inline constexpr int kXpsrRegnum = 25;
inline constexpr int kFirstSystemRegnum = 26;

std::string_view target_xml();
std::string memory_map_xml(const std::vector<MemoryMapEntry>& map);

}  // namespace velmor::gdb
