// A run's coverage as an lcov tracefile (TN, SF, FN, FNDA, DA, BRDA, end_of_record and the
// summary lines), which lcov merges (`lcov -a`) and genhtml turns into pages.
//   - a line's count is that of its first instruction; a line whose code starts in several
//     places (a loop's test, an inlined copy) takes the largest;
//   - a function's count is the times control came to its first instruction from outside it;
//   - each conditional instruction is a block of two branches, taken and not taken; "-" where
//     it never ran.
#pragma once
#include <ostream>
#include <vector>

#include "core/execution_record.hpp"
#include "core/symbols.hpp"
#include "profile/conditional_sites.hpp"
#include "profile/debug_info.hpp"

namespace velmor::profile {

void write_lcov(std::ostream& out, const ExecutionRecord& record, const DebugInfo& info,
                const SymbolTable& symbols, const std::vector<ConditionalSite>& sites);

}  // namespace velmor::profile
