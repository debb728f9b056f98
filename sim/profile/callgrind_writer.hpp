// A run's profile in callgrind's format, which callgrind_annotate and KCachegrind read: the
// events Instructions and Ticks by function and source line, and a calls= edge with the
// inclusive cost of every call site (an exception handler is called from the instruction it
// interrupted). Without line information every cost is on line 0 of file "???", by symbol.
#pragma once
#include <ostream>
#include <string>

#include "core/execution_record.hpp"
#include "core/symbols.hpp"
#include "profile/debug_info.hpp"

namespace velmor::profile {

void write_callgrind(std::ostream& out, const ExecutionRecord& record, const DebugInfo& info,
                     const SymbolTable& symbols, const std::string& command);

}  // namespace velmor::profile
