// Where a firmware that has stopped making progress is waiting: the wait loop the core is in,
// as function+offset, and what that loop polls, by name when the firmware's symbols or the
// register map know the address.
#pragma once
#include <string>

#include "core/machine.hpp"

namespace velmor::scenario {

// "SendString()+0x22 polling ucTxBufferEmpty (0x20000000)", "CSmode_3Wire()+0x40 polling
// SPI0.SPISTA (0x40004000)", or, outside any wait loop the decoder understands, the function
// and offset of the program counter followed by "(not in a wait loop)".
std::string describe_wait_site(Machine& machine);

}  // namespace velmor::scenario
