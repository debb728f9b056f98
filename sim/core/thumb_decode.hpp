// What a Thumb-2 instruction is, from its halfwords alone: pure functions, for code anywhere.
#pragma once
#include <cstdint>
#include <optional>

namespace velmor {

// True when the halfword starts a 32-bit instruction (0b11101, 0b11110, 0b11111).
constexpr bool is_32bit(std::uint16_t first) {
  return (first & 0xF800) >= 0xE800;
}

// Bytes of the instruction that starts with `first`.
constexpr std::uint32_t instruction_size(std::uint16_t first) {
  return is_32bit(first) ? 4 : 2;
}

inline constexpr std::uint16_t kWfi = 0xBF30;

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

// Loads and stores that must be aligned. Load and store multiple, LDRD, STRD and the exclusives
// always; single word and halfword accesses only with CCR.UNALIGN_TRP. Accesses based on SP
// (always word aligned) or on the PC (literals) are left out.
enum class AlignmentRule { None, Always, WithTrap };
AlignmentRule alignment_rule(std::uint16_t hw1, std::uint16_t hw2);

// The address an instruction that alignment_rule() names accesses, with the alignment it needs.
// `reg(n)` reads core register n (r0-r14).
struct AlignedAccess {
  std::uint32_t address;
  std::uint32_t alignment;  // bytes
};
template <typename ReadRegister>
std::optional<AlignedAccess> aligned_access(std::uint16_t hw1, std::uint16_t hw2, ReadRegister reg);

}  // namespace velmor

#include "core/thumb_alignment.hpp"
