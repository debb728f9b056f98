// The loads and stores that alignment rules apply to, decoded (see thumb_decode.hpp).
#pragma once
#include "core/thumb_decode.hpp"

namespace velmor {

namespace thumb_detail {

constexpr unsigned kSp = 13, kPc = 15;

// Size of a 16-bit load or store with a register offset (0101 ooo mmm nnn ttt).
constexpr std::uint32_t register_offset_size(std::uint16_t hw) {
  constexpr std::uint32_t kSizes[8] = {4, 2, 1, 1, 4, 2, 1, 2};
  return kSizes[(hw >> 9) & 7];
}

// LDM, STM (not on SP), LDRD, STRD (not on SP or PC) and the exclusives: {base, alignment}.
struct Multiple {
  unsigned rn;
  std::uint32_t alignment;
};
constexpr std::optional<Multiple> multiple(std::uint16_t hw1, std::uint16_t hw2) {
  if ((hw1 & 0xF000) == 0xC000) return Multiple{(hw1 >> 8) & 7u, 4};  // LDM, STM T1
  if (!is_32bit(hw1)) return std::nullopt;
  const unsigned rn = hw1 & 0xF;
  const bool ia_or_db = (hw1 & 0xFFC0) == 0xE880 || (hw1 & 0xFFC0) == 0xE900;
  if (ia_or_db) return rn == kSp ? std::nullopt : std::optional<Multiple>{{rn, 4}};
  if ((hw1 & 0xFE40) != 0xE840) return std::nullopt;
  if ((hw1 & 0x0120) == 0) {  // P = 0, W = 0: exclusives and table branches
    if ((hw1 & 0xFFE0) == 0xE840) return Multiple{rn, 4};  // STREX, LDREX
    const unsigned op = (hw2 >> 4) & 0xF;
    if ((hw1 & 0xFFE0) == 0xE8C0 && op == 5) return Multiple{rn, 2};  // STREXH, LDREXH
    return std::nullopt;
  }
  if (rn == kSp || rn == kPc) return std::nullopt;
  return Multiple{rn, 4};  // LDRD, STRD: the offset is a multiple of 4
}

}  // namespace thumb_detail

inline AlignmentRule alignment_rule(std::uint16_t hw1, std::uint16_t hw2) {
  using namespace thumb_detail;
  if (multiple(hw1, hw2)) return AlignmentRule::Always;
  if (!is_32bit(hw1)) {
    if ((hw1 & 0xF000) == 0x5000) {
      return register_offset_size(hw1) > 1 ? AlignmentRule::WithTrap : AlignmentRule::None;
    }
    if ((hw1 & 0xF000) == 0x6000 || (hw1 & 0xF000) == 0x8000) return AlignmentRule::WithTrap;
    return AlignmentRule::None;
  }
  if ((hw1 & 0xFE00) != 0xF800) return AlignmentRule::None;
  const unsigned size_code = (hw1 >> 5) & 3, rn = hw1 & 0xF;
  if (size_code == 0 || size_code == 3 || rn == kSp || rn == kPc) return AlignmentRule::None;
  const bool imm12 = hw1 & 0x0080, imm8 = hw2 & 0x0800, reg = (hw2 & 0x0FC0) == 0;
  return imm12 || imm8 || reg ? AlignmentRule::WithTrap : AlignmentRule::None;
}

template <typename ReadRegister>
std::optional<AlignedAccess> aligned_access(std::uint16_t hw1, std::uint16_t hw2,
                                            ReadRegister reg) {
  using namespace thumb_detail;
  if (auto m = multiple(hw1, hw2)) return AlignedAccess{reg(m->rn), m->alignment};
  if (!is_32bit(hw1)) {
    const unsigned rn = (hw1 >> 3) & 7;
    if ((hw1 & 0xF000) == 0x5000) {
      return AlignedAccess{reg(rn) + reg((hw1 >> 6) & 7), register_offset_size(hw1)};
    }
    const std::uint32_t imm5 = (hw1 >> 6) & 0x1F;
    if ((hw1 & 0xF000) == 0x6000) return AlignedAccess{reg(rn) + imm5 * 4, 4};
    if ((hw1 & 0xF000) == 0x8000) return AlignedAccess{reg(rn) + imm5 * 2, 2};
    return std::nullopt;
  }
  if (alignment_rule(hw1, hw2) != AlignmentRule::WithTrap) return std::nullopt;
  const std::uint32_t size = (hw1 >> 5) & 3 ? 1u << ((hw1 >> 5) & 3) : 1;
  const std::uint32_t base = reg(hw1 & 0xF);
  if (hw1 & 0x0080) return AlignedAccess{base + (hw2 & 0xFFFu), size};
  if (hw2 & 0x0800) {  // imm8, with P (bit 10) and U (bit 9)
    const std::uint32_t imm8 = hw2 & 0xFF;
    const bool pre = hw2 & 0x0400, up = hw2 & 0x0200;
    return AlignedAccess{pre ? (up ? base + imm8 : base - imm8) : base, size};
  }
  return AlignedAccess{base + (reg(hw2 & 0xF) << ((hw2 >> 4) & 3)), size};
}

}  // namespace velmor
