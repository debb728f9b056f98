// IT blocks. Unicorn treats an IT block as one unit: a stop requested inside it takes effect
// only after the block, and an instruction whose condition fails is skipped without a code
// hook. To keep instruction counts exact and to let interrupts in between any two
// instructions, the machine follows each block it enters and, where a slice must end inside
// one, runs up to that instruction with an exit address instead (see execution.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace velmor {

// True for the first halfword of an IT instruction (a mask of zero is a hint, not IT).
constexpr bool is_it_instruction(std::uint16_t hw) {
  return (hw & 0xFF00) == 0xBF00 && (hw & 0x000F) != 0;
}

// True for the first halfword of an instruction that may lower the core's interrupt masks:
// CPSIE, or MSR to PRIMASK, BASEPRI, BASEPRI_MAX or FAULTMASK. `next` is the halfword after.
constexpr bool may_unmask(std::uint16_t hw, std::uint16_t next) {
  if ((hw & 0xFFFC) == 0xB660) return true;  // CPSIE
  if ((hw & 0xFFF0) != 0xF380 || (next & 0xFF00) != 0x8800) return false;
  const unsigned sysm = next & 0xFF;
  return sysm >= 16 && sysm <= 19;
}

// Instructions an IT instruction governs.
constexpr unsigned it_block_length(std::uint16_t hw) {
  unsigned mask = hw & 0xF;
  unsigned lowest = 0;
  while (!(mask & (1u << lowest))) ++lowest;
  return 4 - lowest;
}

// Instructions still to come in the block, from the IT state bits of an xPSR.
constexpr unsigned it_instructions_left(std::uint32_t xpsr) {
  std::uint32_t state = ((xpsr >> 25) & 0x3) | ((xpsr >> 8) & 0xFC);
  unsigned mask = state & 0xF;
  if (mask == 0) return 0;
  unsigned lowest = 0;
  while (!(mask & (1u << lowest))) ++lowest;
  return 4 - lowest;
}

// The instructions of one block still ahead, as the code hook sees them go by.
struct ItBlock {
  std::array<std::uint32_t, 4> address{};
  unsigned count = 0;  // instructions in `address`
  unsigned next = 0;   // index of the first one not yet accounted for
  std::uint32_t end = 0;
  bool active = false;

  bool contains(std::uint32_t pc) const { return active && pc >= address[0] && pc < end; }
};

}  // namespace velmor
