// Turns the emulator's access trace into short readable lines ("GP1.GPSET <- 0x4"), so that a
// test compares a list of register operations with a table and a failure shows both.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.hpp"

namespace velmor::systest {

// The address of a register by peripheral and register name ("GP1", "GPCON"); "NVIC",
// "ISER0" to "ISER7" name the NVIC's set-enable registers. Throws for an unknown name.
std::uint32_t register_address(std::string_view peripheral, std::string_view reg);

// "GP1.GPCON" for a register address, "0x........" where the map names none. Where a read
// and a write reach different registers at one address (COMRX, COMTX), `write` picks one.
std::string register_name(std::uint32_t address, bool write = true);

// "GP1.GPCON <- 0x200" for a write, "GP1.GPSET -> 0xC" for a read.
std::string describe(const BusAccess& access);
std::string describe_write(std::string_view peripheral, std::string_view reg, std::uint32_t value);

// The writes of a trace, described, in order; accesses the core made on behalf of a bit-band
// alias access are listed once, as the alias write.
std::vector<std::string> writes_in(const std::vector<BusAccess>& trace);

// The accesses of a trace to the given peripherals only.
std::vector<BusAccess> accesses_to(const std::vector<BusAccess>& trace,
                                   std::initializer_list<std::string_view> peripherals);

}  // namespace velmor::systest
