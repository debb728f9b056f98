// The handler of a decoded instruction, asked of the file that executes its class.
#include "cpu/execute.hpp"

namespace velmor::cpu {

Handler handler_for(const Instruction& in) {
  for (const auto select :
       {data_processing_handler, multiply_handler, bit_operation_handler, load_store_handler,
        load_store_multiple_handler, exclusive_handler, branch_handler, system_handler}) {
    if (const Handler handler = select(in)) return handler;
  }
  return system_handler(Instruction{});  // Undefined
}

}  // namespace velmor::cpu
