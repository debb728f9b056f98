// Helpers the decoder files share: bit fields of an encoding and ThumbExpandImm.
#pragma once
#include <cstdint>

#include "cpu/decode.hpp"

namespace velmor::cpu::decoding {

// Bits hi..lo of `value`.
constexpr std::uint32_t bits(std::uint32_t value, unsigned hi, unsigned lo) {
  return (value >> lo) & ((2u << (hi - lo)) - 1);
}
constexpr bool bit(std::uint32_t value, unsigned n) {
  return (value >> n) & 1;
}
// A register field: four bits (32-bit encodings, the high registers of the 16-bit ones) or
// three (the low registers of the 16-bit encodings).
constexpr std::uint8_t reg(std::uint32_t value, unsigned lo) {
  return static_cast<std::uint8_t>(bits(value, lo + 3, lo));
}
constexpr std::uint8_t low_reg(std::uint32_t value, unsigned lo) {
  return static_cast<std::uint8_t>(bits(value, lo + 2, lo));
}
constexpr std::int32_t sign_extend(std::uint32_t value, unsigned bit_count) {
  const std::uint32_t sign = 1u << (bit_count - 1);
  return static_cast<std::int32_t>((value ^ sign) - sign);
}

inline Instruction undefined(std::uint8_t size) {
  Instruction in;
  in.op = Op::Undefined;
  in.size = size;
  return in;
}

// ThumbExpandImm_C of i:imm3:imm8, with the carry out in the instruction's flags. Nothing
// for the encodings that are UNPREDICTABLE (a replicated pattern of a zero byte).
inline bool thumb_expand_imm(std::uint32_t imm12, Instruction& in) {
  const std::uint32_t imm8 = imm12 & 0xFF;
  if (bits(imm12, 11, 10) == 0) {
    switch (bits(imm12, 9, 8)) {
      case 0:
        in.imm = imm8;
        break;
      case 1:
        in.imm = imm8 << 16 | imm8;
        break;
      case 2:
        in.imm = imm8 << 24 | imm8 << 8;
        break;
      default:
        in.imm = imm8 * 0x01010101u;
        break;
    }
    if (bits(imm12, 9, 8) != 0 && imm8 == 0) return false;
    return true;
  }
  const std::uint32_t unrotated = 0x80 | bits(imm12, 6, 0);
  const unsigned rotation = bits(imm12, 11, 7);
  in.imm = unrotated >> rotation | unrotated << (32 - rotation);
  in.flags |= inst_flag::kCarryKnown | (in.imm >> 31 ? inst_flag::kCarrySet : 0);
  return true;
}

// DecodeImmShift: the shift of a register operand, with LSR/ASR #0 as 32 and ROR #0 as RRX.
inline void decode_imm_shift(std::uint32_t type, std::uint32_t amount, Instruction& in) {
  in.shift = static_cast<Shift>(type);
  in.shift_amount = static_cast<std::uint8_t>(amount);
  if ((type == 1 || type == 2) && amount == 0) in.shift_amount = 32;
  if (type == 3 && amount == 0) {
    in.shift = Shift::Rrx;
    in.shift_amount = 1;
  }
}

Instruction decode_16(std::uint16_t hw, ItPosition position);
Instruction decode_32_data(std::uint16_t hw1, std::uint16_t hw2);
Instruction decode_32_memory(std::uint16_t hw1, std::uint16_t hw2, ItPosition position);
Instruction decode_32_control(std::uint16_t hw1, std::uint16_t hw2, ItPosition position);

}  // namespace velmor::cpu::decoding
