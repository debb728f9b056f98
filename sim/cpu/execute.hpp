// The handlers of the decoded operations, one file by class of instruction. Each file picks
// the handler (often a template instance specialised for the instruction's form) for the
// operations it executes; handler_for() asks the right one.
#pragma once
#include "cpu/core_state.hpp"

namespace velmor::cpu {

Handler handler_for(const Instruction& in);

Handler data_processing_handler(const Instruction& in);      // execute_data.cpp
Handler multiply_handler(const Instruction& in);             // execute_multiply.cpp
Handler bit_operation_handler(const Instruction& in);        // execute_bits.cpp
Handler load_store_handler(const Instruction& in);           // execute_load_store.cpp
Handler load_store_multiple_handler(const Instruction& in);  // execute_multiple.cpp
Handler exclusive_handler(const Instruction& in);            // execute_exclusive.cpp
Handler branch_handler(const Instruction& in);               // execute_branch.cpp
Handler system_handler(const Instruction& in);               // execute_system.cpp

// One entry for `first` followed by `second` (which then runs from the entry after it), or
// nothing when the pair is not fused.
Handler compare_branch_handler(const Instruction& first,
                               const Instruction& second);  // execute_compare_branch.cpp
// The same for `first` followed by the guard of an instruction under IT condition `cond`.
Handler compare_guard_handler(const Instruction& first, Condition cond);
// One entry for two data-processing instructions of the commonest forms, or nothing.
Handler data_pair_handler(const Instruction& first,
                          const Instruction& second);  // execute_data_pairs.cpp
// One entry for CMP `low` followed by SBCS `high` and, if given, the B<c> `branch` after them,
// or nothing when they are not fused.
Handler wide_compare_handler(const Instruction& low, const Instruction& high,
                             const Instruction* branch);  // execute_wide_compare.cpp

}  // namespace velmor::cpu
