// The 32-bit branches and miscellaneous control: B, B<c>, BL, MSR, MRS, the hints, the
// barriers, CLREX and UDF.
#include "cpu/decode_fields.hpp"

namespace velmor::cpu::decoding {
namespace {

// Turns the two halfwords of a 32-bit branch or system encoding into an Instruction, or into
// Undefined with size 4. decode_32_control sorts on bits 14..12 of the second halfword, then on
// bits 10..4 of the first, and passes the system forms to the helpers. A helper leaves the size
// unset on success, so the dispatcher sets it once at the end.
Instruction make(Op op) {
  Instruction in;
  in.op = op;
  return in;
}

Instruction msr(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in = make(Op::Msr);
  in.rn = reg(hw1, 0);
  // ra holds the two-bit write mask here, not a register; a mask of zero is refused below.
  in.ra = static_cast<std::uint8_t>(bits(hw2, 11, 10));
  in.imm = bits(hw2, 7, 0);
  if (bit(hw1, 4) || bits(hw2, 9, 8) != 0 || in.ra == 0 || in.rn == 13 || in.rn == 15) {
    return undefined(4);
  }
  // Outside the APSR group the mask must be 0b10.
  if (in.imm > 3 && in.ra != 0b10) return undefined(4);
  return in;
}

Instruction mrs(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in = make(Op::Mrs);
  in.rd = reg(hw2, 8);
  in.imm = bits(hw2, 7, 0);
  if (bits(hw1, 4, 0) != 0xF || bit(hw2, 13) || in.rd == 13 || in.rd == 15) {
    return undefined(4);
  }
  return in;
}

Instruction hint(std::uint16_t hw2) {
  if (bits(hw2, 10, 8) != 0) return undefined(4);  // CPS.W is not an ARMv7-M encoding
  return make(bits(hw2, 7, 0) == 3 ? Op::Wfi : Op::Nop);
}

Instruction misc_control(std::uint16_t hw2) {
  switch (bits(hw2, 7, 4)) {
    case 0b0010:
      return make(Op::Clrex);
    case 0b0100:  // DSB
    case 0b0101:  // DMB
    case 0b0110:  // ISB
      return make(Op::Nop);
    default:
      return undefined(4);
  }
}

}  // namespace

Instruction decode_32_control(std::uint16_t hw1, std::uint16_t hw2, ItPosition position) {
  const std::uint32_t op = bits(hw1, 10, 4), op1 = bits(hw2, 14, 12);
  const std::uint32_t s = bit(hw1, 10), j1 = bit(hw2, 13), j2 = bit(hw2, 11);
  Instruction in;
  if ((op1 & 0b101) == 0b000) {
    if (op1 == 0b010 && op == 0x7F) {
      in = undefined(4);                         // UDF.W
    } else if ((op & 0b0111000) != 0b0111000) {  // B<c>
      // B<c> carries its own condition, so it must stand outside an IT block. Conditions 0b1110
      // and 0b1111 cannot get here: their upper three bits fail the test above.
      if (position != ItPosition::Outside) return undefined(4);
      in = make(Op::BCond);
      in.cond = static_cast<Condition>(bits(hw1, 9, 6));
      // J2 sits above J1 and neither is inverted, unlike in B and BL. With s, j1 and j2 set, six
      // ones and a low field of 0x7FE, the sum is 0x1FFFFC, which extends to -4.
      in.imm = static_cast<std::uint32_t>(sign_extend(
          s << 20 | j2 << 19 | j1 << 18 | bits(hw1, 5, 0) << 12 | bits(hw2, 10, 0) << 1, 21));
    } else if ((op & 0b1111110) == 0b0111000) {
      in = msr(hw1, hw2);
    } else if (op == 0b0111010) {
      in = hint(hw2);
    } else if (op == 0b0111011) {
      in = misc_control(hw2);
    } else if ((op & 0b1111110) == 0b0111110) {
      in = mrs(hw1, hw2);
    } else {
      in = undefined(4);
    }
  } else if ((op1 & 0b101) == 0b100) {
    in = undefined(4);  // BLX (immediate): there is no ARM state
  } else {              // B (T4), BL
    if (position == ItPosition::Inside) return undefined(4);
    // The J bits are stored relative to the sign: j1 = 1 gives i1 = 0 when s = 0 and i1 = 1 when s
    // = 1, so short branches either way have both J bits set.
    const std::uint32_t i1 = !(j1 ^ s), i2 = !(j2 ^ s);
    in = make(bit(op1, 2) ? Op::Bl : Op::B);
    in.imm = static_cast<std::uint32_t>(sign_extend(
        s << 24 | i1 << 23 | i2 << 22 | bits(hw1, 9, 0) << 12 | bits(hw2, 10, 0) << 1, 25));
  }
  in.size = 4;
  return in;
}

}  // namespace velmor::cpu::decoding
