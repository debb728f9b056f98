// The 32-bit data-processing encodings: modified and plain immediates, shifted registers,
// register shifts, extends, the miscellaneous bit operations, multiply and divide.
//
// Register operands that the architecture calls UNPREDICTABLE (the PC, and SP where it is not
// allowed) decode as Undefined, except SP used as an ordinary register, which executes.
#include "cpu/decode_fields.hpp"

namespace velmor::cpu::decoding {
namespace {

bool bad(std::uint8_t r) {
  return r == 15;
}
bool bad_or_sp(std::uint8_t r) {
  return r == 13 || r == 15;
}

enum class Form { Imm, Reg };

// The sixteen operations shared by the modified-immediate and shifted-register tables, with the
// special forms (TST, TEQ, CMP, CMN for Rd = PC with S; MOV, MVN for Rn = PC). Nothing when
// the op field is unallocated.
std::optional<Op> dp_op(std::uint32_t op, std::uint8_t rd, std::uint8_t rn, bool s, Form form) {
  const auto pick = [form](Op imm, Op reg) { return form == Form::Imm ? imm : reg; };
  const bool compare = rd == 15 && s;
  switch (op) {
    case 0x0:
      return compare ? pick(Op::TstImm, Op::TstReg) : pick(Op::AndImm, Op::AndReg);
    case 0x1:
      return pick(Op::BicImm, Op::BicReg);
    case 0x2:
      return rn == 15 ? pick(Op::MovImm, Op::MovReg) : pick(Op::OrrImm, Op::OrrReg);
    case 0x3:
      return rn == 15 ? pick(Op::MvnImm, Op::MvnReg) : pick(Op::OrnImm, Op::OrnReg);
    case 0x4:
      return compare ? pick(Op::TeqImm, Op::TeqReg) : pick(Op::EorImm, Op::EorReg);
    case 0x8:
      return compare ? pick(Op::CmnImm, Op::CmnReg) : pick(Op::AddImm, Op::AddReg);
    case 0xA:
      return pick(Op::AdcImm, Op::AdcReg);
    case 0xB:
      return pick(Op::SbcImm, Op::SbcReg);
    case 0xD:
      return compare ? pick(Op::CmpImm, Op::CmpReg) : pick(Op::SubImm, Op::SubReg);
    case 0xE:
      return pick(Op::RsbImm, Op::RsbReg);
    default:
      return std::nullopt;
  }
}

bool is_move(Op op) {
  return op == Op::MovImm || op == Op::MvnImm || op == Op::MovReg || op == Op::MvnReg;
}
bool is_add_sub(Op op) {
  return op == Op::AddImm || op == Op::SubImm || op == Op::AddReg || op == Op::SubReg ||
         op == Op::CmpImm || op == Op::CmnImm || op == Op::CmpReg || op == Op::CmnReg;
}

// The register rules of the data-processing tables: no PC anywhere; SP only as the base of an
// ADD/SUB/CMP/CMN (and, for the moves, as MOV's operands without flags).
bool registers_allowed(const Instruction& in, Form form) {
  const bool compare = is_compare(in.op), move = is_move(in.op);
  if (in.op == Op::MovReg && in.shift == Shift::Lsl && in.shift_amount == 0 && !in.sets_flags()) {
    return !(bad(in.rd) || bad(in.rm) || (in.rd == 13 && in.rm == 13));
  }
  if (move) return !bad_or_sp(in.rd) && (form == Form::Imm || !bad_or_sp(in.rm));
  if (!compare && bad(in.rd)) return false;
  if (bad(in.rn)) return false;
  if (form == Form::Reg && bad_or_sp(in.rm)) return false;
  if (is_add_sub(in.op)) {
    if (in.rd == 13 && in.rn != 13 && !compare) return false;
    return true;
  }
  return compare ? in.rn != 13 : (in.rd != 13 && in.rn != 13);
}

Instruction modified_immediate(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in;
  in.rd = reg(hw2, 8);
  in.rn = reg(hw1, 0);
  const bool s = bit(hw1, 4);
  const auto op = dp_op(bits(hw1, 8, 5), in.rd, in.rn, s, Form::Imm);
  if (!op) return undefined(4);
  in.op = *op;
  if (s) in.flags |= inst_flag::kSetFlags;
  if (!thumb_expand_imm(bit(hw1, 10) << 11 | bits(hw2, 14, 12) << 8 | bits(hw2, 7, 0), in)) {
    return undefined(4);
  }
  if (!registers_allowed(in, Form::Imm)) return undefined(4);
  return in;
}

Instruction shifted_register(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in;
  in.rd = reg(hw2, 8);
  in.rn = reg(hw1, 0);
  in.rm = reg(hw2, 0);
  const bool s = bit(hw1, 4);
  const auto op = dp_op(bits(hw1, 8, 5), in.rd, in.rn, s, Form::Reg);
  if (!op) return undefined(4);  // PKHBT/PKHTB are DSP instructions
  in.op = *op;
  if (s) in.flags |= inst_flag::kSetFlags;
  decode_imm_shift(bits(hw2, 5, 4), bits(hw2, 14, 12) << 2 | bits(hw2, 7, 6), in);
  if (!registers_allowed(in, Form::Reg)) return undefined(4);
  // ADD/SUB with SP as the destination take LSL #0-3 only.
  if (in.rd == 13 && is_add_sub(in.op) && !is_compare(in.op) &&
      (in.shift != Shift::Lsl || in.shift_amount > 3)) {
    return undefined(4);
  }
  return in;
}

Instruction plain_immediate(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in;
  in.rd = reg(hw2, 8);
  in.rn = reg(hw1, 0);
  const std::uint32_t imm12 = bit(hw1, 10) << 11 | bits(hw2, 14, 12) << 8 | bits(hw2, 7, 0);
  const std::uint32_t imm3_imm2 = bits(hw2, 14, 12) << 2 | bits(hw2, 7, 6);
  if (bad_or_sp(in.rd) && bits(hw1, 8, 4) != 0b00000 && bits(hw1, 8, 4) != 0b01010) {
    return undefined(4);
  }
  switch (bits(hw1, 8, 4)) {
    case 0b00000:  // ADDW, ADR (add)
    case 0b01010:  // SUBW, ADR (sub)
      if (in.rn == 15) {
        in.op = Op::Adr;
        in.imm = bits(hw1, 8, 4) == 0 ? imm12 : 0u - imm12;
        if (bad_or_sp(in.rd)) return undefined(4);
        return in;
      }
      in.op = bits(hw1, 8, 4) == 0 ? Op::AddImm : Op::SubImm;
      in.imm = imm12;
      if (bad(in.rd) || (in.rd == 13 && in.rn != 13)) return undefined(4);
      return in;
    case 0b00100:  // MOVW
    case 0b01100:  // MOVT
      in.op = bits(hw1, 8, 4) == 0b00100 ? Op::MovImm : Op::Movt;
      in.imm = bits(hw1, 3, 0) << 12 | imm12;
      return in;
    case 0b10000:
    case 0b10010:  // SSAT (ASR #0 is SSAT16, a DSP instruction)
    case 0b11000:
    case 0b11010:  // USAT
      if (bit(hw1, 5) && imm3_imm2 == 0) return undefined(4);
      in.op = bit(hw1, 7) ? Op::Usat : Op::Ssat;
      decode_imm_shift(bit(hw1, 5) << 1, imm3_imm2, in);
      in.imm = bits(hw2, 4, 0) + (in.op == Op::Ssat ? 1 : 0);
      return bad_or_sp(in.rn) ? undefined(4) : in;
    case 0b10100:  // SBFX
    case 0b11100:  // UBFX
      in.op = bit(hw1, 7) ? Op::Ubfx : Op::Sbfx;
      in.shift_amount = static_cast<std::uint8_t>(imm3_imm2);
      in.imm = bits(hw2, 4, 0) + 1;
      if (bad_or_sp(in.rn) || in.shift_amount + in.imm > 32) return undefined(4);
      return in;
    case 0b10110: {  // BFI, BFC
      in.op = in.rn == 15 ? Op::Bfc : Op::Bfi;
      const std::uint32_t msb = bits(hw2, 4, 0);
      if (msb < imm3_imm2 || in.rn == 13) return undefined(4);
      in.shift_amount = static_cast<std::uint8_t>(imm3_imm2);
      in.imm = msb - imm3_imm2 + 1;
      return in;
    }
    default:
      return undefined(4);
  }
}

// Data processing (register): register shifts, extends and the miscellaneous operations.
Instruction register_operations(std::uint16_t hw1, std::uint16_t hw2) {
  if (bits(hw2, 15, 12) != 0xF) return undefined(4);
  Instruction in;
  in.rd = reg(hw2, 8);
  in.rn = reg(hw1, 0);
  in.rm = reg(hw2, 0);
  const std::uint32_t op1 = bits(hw1, 7, 4), op2 = bits(hw2, 7, 4);
  if (bad_or_sp(in.rd) || bad_or_sp(in.rm)) return undefined(4);
  if (op2 == 0 && op1 < 8) {  // LSL, LSR, ASR, ROR (register)
    static constexpr Op kOps[] = {Op::LslReg, Op::LsrReg, Op::AsrReg, Op::RorReg};
    in.op = kOps[op1 >> 1];
    if (op1 & 1) in.flags |= inst_flag::kSetFlags;
    return bad_or_sp(in.rn) ? undefined(4) : in;
  }
  if ((op2 & 0b1100) == 0b1000 && op1 < 8) {  // SXTH, UXTH, SXTB, UXTB; the A forms are DSP
    static constexpr Op kOps[] = {Op::Sxth, Op::Uxth, Op::Undefined, Op::Undefined,
                                  Op::Sxtb, Op::Uxtb, Op::Undefined, Op::Undefined};
    if (in.rn != 15) return undefined(4);
    in.op = kOps[op1];
    in.shift_amount = static_cast<std::uint8_t>(bits(hw2, 5, 4) * 8);
    in.rn = 0;
    return in;
  }
  if ((op1 & 0b1100) == 0b1000 && (op2 & 0b1100) == 0b1000) {  // miscellaneous operations
    // Rm appears twice in the encoding and must be the same register.
    if (in.rn != in.rm) return undefined(4);
    static constexpr Op kOps[4][4] = {
        {Op::Undefined, Op::Undefined, Op::Undefined, Op::Undefined},  // QADD... (DSP)
        {Op::Rev, Op::Rev16, Op::Rbit, Op::Revsh},
        {Op::Undefined, Op::Undefined, Op::Undefined, Op::Undefined},  // SEL (DSP)
        {Op::Clz, Op::Undefined, Op::Undefined, Op::Undefined}};
    in.op = kOps[op1 & 3][op2 & 3];
    in.rn = 0;
    return in.op == Op::Undefined ? undefined(4) : in;
  }
  return undefined(4);  // parallel additions and subtractions (DSP)
}

Instruction multiply(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in;
  in.rd = reg(hw2, 8);
  in.rn = reg(hw1, 0);
  in.rm = reg(hw2, 0);
  in.ra = reg(hw2, 12);
  if (bits(hw1, 6, 4) != 0 || bits(hw2, 7, 6) != 0) return undefined(4);  // DSP multiplies
  switch (bits(hw2, 5, 4)) {
    case 0:
      in.op = in.ra == 15 ? Op::Mul : Op::Mla;
      break;
    case 1:
      in.op = Op::Mls;
      break;
    default:
      return undefined(4);
  }
  if (bad_or_sp(in.rd) || bad_or_sp(in.rn) || bad_or_sp(in.rm) || in.ra == 13 ||
      (in.op == Op::Mls && in.ra == 15)) {
    return undefined(4);
  }
  return in;
}

Instruction long_multiply_divide(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in;
  in.rn = reg(hw1, 0);
  in.rm = reg(hw2, 0);
  const std::uint32_t op1 = bits(hw1, 6, 4), op2 = bits(hw2, 7, 4);
  if (op1 == 0b001 || op1 == 0b011) {  // SDIV, UDIV
    if (op2 != 0xF || bits(hw2, 15, 12) != 0xF) return undefined(4);
    in.op = op1 == 0b001 ? Op::Sdiv : Op::Udiv;
    in.rd = reg(hw2, 8);
    if (bad_or_sp(in.rd) || bad_or_sp(in.rn) || bad_or_sp(in.rm)) return undefined(4);
    return in;
  }
  if (op2 != 0) return undefined(4);  // the DSP long multiplies
  static constexpr Op kOps[] = {Op::Smull, Op::Undefined, Op::Umull, Op::Undefined,
                                Op::Smlal, Op::Undefined, Op::Umlal, Op::Undefined};
  in.op = kOps[op1];
  in.rd = reg(hw2, 12);  // RdLo
  in.ra = reg(hw2, 8);   // RdHi
  if (in.op == Op::Undefined || bad_or_sp(in.rd) || bad_or_sp(in.ra) || bad_or_sp(in.rn) ||
      bad_or_sp(in.rm) || in.rd == in.ra) {
    return undefined(4);
  }
  return in;
}

}  // namespace

Instruction decode_32_data(std::uint16_t hw1, std::uint16_t hw2) {
  Instruction in;
  const std::uint32_t op1 = bits(hw1, 12, 11), op2 = bits(hw1, 10, 4);
  if (op1 == 0b01) {
    in = shifted_register(hw1, hw2);
  } else if (op1 == 0b10) {
    in = bit(op2, 5) ? plain_immediate(hw1, hw2) : modified_immediate(hw1, hw2);
  } else if ((op2 & 0b1110000) == 0b0100000) {
    in = register_operations(hw1, hw2);
  } else if ((op2 & 0b1111000) == 0b0110000) {
    in = multiply(hw1, hw2);
  } else {
    in = long_multiply_divide(hw1, hw2);
  }
  in.size = 4;
  return in;
}

}  // namespace velmor::cpu::decoding
