// Where a firmware that has stopped making progress is waiting: the wait loop the core is in,
// as function+offset, and what that loop polls, by name when the firmware's symbols or the
// register map know the address.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/machine.hpp"

namespace velmor::scenario {

// "SendString+0x22 polling ucTxBufferEmpty (0x20000000)" for a loop that reads memory itself;
// for one that polls through a function, "CSmode_3Wire+0x44 calling SpiSta polling SPI0.SPISTA
// (0x40004000)", its polled registers taken from `recent_device_reads` (the addresses of the
// last device reads, oldest first). Outside any loop: the function and offset of the program
// counter, then "(not in a wait loop)".
std::string describe_wait_site(Machine& machine,
                               std::span<const std::uint32_t> recent_device_reads = {});

}  // namespace velmor::scenario
