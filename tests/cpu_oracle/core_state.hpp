// The architectural state the lockstep test compares between the two cores after every step,
// and how a difference is printed.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmor::oracle {

struct CoreState {
  std::array<std::uint32_t, 16> r{};  // r13 is the stack pointer in use
  std::uint32_t apsr = 0;             // N Z C V Q in bits 31:27, nothing else
  std::uint8_t itstate = 0;           // IT[7:0]
  std::uint32_t msp = 0, psp = 0;
  bool primask = false, faultmask = false;
  std::uint8_t basepri = 0;
  std::uint8_t control = 0;
};

// This chip implements the top three bits of a priority; Unicorn's Cortex-M3 keeps all eight.
inline constexpr std::uint8_t kImplementedPriorityBits = 0xE0;

// One line per field that differs, "r3: ours 0x00000001, unicorn 0x00000002".
std::vector<std::string> state_differences(const CoreState& ours, const CoreState& oracle);
// One line per differing byte of SRAM, the first `limit` of them, and a count of the rest.
std::vector<std::string> memory_differences(std::span<const std::uint8_t> ours,
                                            std::span<const std::uint8_t> oracle,
                                            std::uint32_t base, std::size_t limit = 16);
std::string describe(const CoreState& state);

// Whether the halfword starts a 32-bit instruction.
constexpr bool is_wide(std::uint16_t hw) {
  return (hw >> 11) >= 0x1D;
}
constexpr bool is_it_instruction(std::uint16_t hw) {
  return (hw & 0xFF00) == 0xBF00 && (hw & 0xF) != 0;
}
// ITSTATE after an instruction that started with `before` (ITAdvance, or the IT instruction
// setting it).
constexpr std::uint8_t it_state_after(std::uint8_t before, std::uint16_t first_halfword) {
  if (before == 0) return is_it_instruction(first_halfword) ? first_halfword & 0xFF : 0;
  if ((before & 7) == 0) return 0;
  return static_cast<std::uint8_t>((before & 0xE0) | ((before << 1) & 0x1F));
}
// Instructions in the IT block an IT instruction opens (1 to 4).
constexpr unsigned it_block_length(std::uint16_t it) {
  const unsigned mask = it & 0xF;
  return mask & 1 ? 4 : mask & 2 ? 3 : mask & 4 ? 2 : 1;
}

}  // namespace velmor::oracle
