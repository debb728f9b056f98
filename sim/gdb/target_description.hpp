// The target description GDB reads through qXfer:features:read:target.xml. It names the
// M-profile register set; without it GDB assumes an A-profile core with FPA registers.
#pragma once
#include <string_view>

namespace velmor::gdb {

// Protocol register number of xPSR in the description (GDB's own M-profile numbering).
inline constexpr int kXpsrRegnum = 25;

std::string_view target_xml();

}  // namespace velmor::gdb
