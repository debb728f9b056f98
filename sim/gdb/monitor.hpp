// The commands GDB passes through with `monitor ...` (packet qRcmd).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gdb/debug_target.hpp"

namespace velmor::gdb {

// Runs one monitor command (already decoded from hex) and returns the reply packets: console
// output as "O" packets, then "OK"; a command it does not know gets its explanation and "OK" too.
std::vector<std::string> run_monitor_command(DebugTarget& target, std::string_view command);

}  // namespace velmor::gdb
