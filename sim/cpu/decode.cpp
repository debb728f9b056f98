// The entry of the decoder: which table of the architecture an encoding belongs to.
#include "cpu/decode.hpp"

#include <bit>

#include "cpu/decode_fields.hpp"

namespace velmor::cpu {

using decoding::bit;
using decoding::bits;

namespace {

// Settles a 32-bit encoding's group from the first halfword and, for op1 0b10, the top bit of the
// second; a 16-bit one never looks at `second`.
Instruction decode_encoding(std::uint16_t first, std::uint16_t second, ItPosition position) {
  if (instruction_size(first) == 2) return decoding::decode_16(first, position);
  const std::uint32_t op1 = bits(first, 12, 11), op2 = bits(first, 10, 4);
  // Must come before the switch, whose cases assume this space is gone: 0xEE00 has op1 0b01 and
  // bit 6 of op2 set, so it ends here.
  if (op1 != 0b10 && bit(op2, 6)) {  // the coprocessor and floating-point space
    Instruction in;
    in.op = Op::NoCoprocessor;
    in.size = 4;
    return in;
  }
  switch (op1) {
    case 0b01:
      if (bit(op2, 5)) return decoding::decode_32_data(first, second);
      return decoding::decode_32_memory(first, second, position);
    case 0b10:
      if (bit(second, 15)) return decoding::decode_32_control(first, second, position);
      return decoding::decode_32_data(first, second);
    default:
      if (bits(op2, 6, 5) == 0) return decoding::decode_32_memory(first, second, position);
      return decoding::decode_32_data(first, second);
  }
}

}  // namespace

Instruction decode(std::uint16_t first, std::uint16_t second, ItPosition position) {
  Instruction in = decode_encoding(first, second, position);
  // Counted once here for both the 16- and 32-bit forms: PUSH {r4, lr} has the list 0x4010, which
  // gives 2.
  if (in.op == Op::Ldm || in.op == Op::Ldmdb || in.op == Op::Stm || in.op == Op::Stmdb) {
    in.shift_amount = static_cast<std::uint8_t>(std::popcount(in.imm));
  }
  return in;
}

}  // namespace velmor::cpu
