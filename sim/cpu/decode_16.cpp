// The 16-bit Thumb encodings.
#include "cpu/decode_fields.hpp"

namespace velmor::cpu::decoding {
namespace {

bool in_it(ItPosition position) {
  return position != ItPosition::Outside;
}
// A branch inside an IT block must be its last instruction.
bool branch_allowed(ItPosition position) {
  return position != ItPosition::Inside;
}

// Fields not passed keep the defaults of Instruction: no flags, no shift, immediate 0, condition
// Always. The condition stays Always inside an IT block too; there it comes from the IT state, not
// from the decoded form.
Instruction make(Op op, std::uint8_t rd = 0, std::uint8_t rn = 0, std::uint8_t rm = 0) {
  Instruction in;
  in.op = op;
  in.rd = rd;
  in.rn = rn;
  in.rm = rm;
  return in;
}

void set_flags_outside_it(Instruction& in, ItPosition position) {
  if (!in_it(position)) in.flags |= inst_flag::kSetFlags;
}

// Shift (immediate), add, subtract, move and compare: 00xxxx.
Instruction shift_add_sub_move(std::uint16_t hw, ItPosition position) {
  const std::uint32_t opcode = bits(hw, 13, 9);
  Instruction in;
  // Bits 12-11 are 00, 01 or 10 here; 11 marks the three-operand adds and subtracts below.
  if (opcode < 0b01100) {  // LSL, LSR, ASR by immediate: MOV with a shifted register
    in = make(Op::MovReg, low_reg(hw, 0), 0, low_reg(hw, 3));
    // An amount field of 0 means 32 for LSR and ASR in the architecture, so the raw field is not
    // stored as the amount directly.
    decode_imm_shift(bits(hw, 12, 11), bits(hw, 10, 6), in);
    set_flags_outside_it(in, position);
    return in;
  }
  switch (opcode) {
    case 0b01100:
      in = make(Op::AddReg, low_reg(hw, 0), low_reg(hw, 3), low_reg(hw, 6));
      break;
    case 0b01101:
      in = make(Op::SubReg, low_reg(hw, 0), low_reg(hw, 3), low_reg(hw, 6));
      break;
    case 0b01110:
      in = make(Op::AddImm, low_reg(hw, 0), low_reg(hw, 3));
      in.imm = bits(hw, 8, 6);
      break;
    case 0b01111:
      in = make(Op::SubImm, low_reg(hw, 0), low_reg(hw, 3));
      in.imm = bits(hw, 8, 6);
      break;
    default: {
      // Indexed by bits 12-11. 0x3105 has 0b10 there, register 1 in bits 10-8 and 5 below: r1 = r1
      // + 5. kCarryKnown stays clear, so a MOV that sets the flags keeps C.
      static constexpr Op kOps[] = {Op::MovImm, Op::CmpImm, Op::AddImm, Op::SubImm};
      const std::uint8_t rdn = low_reg(hw, 8);
      in = make(kOps[bits(hw, 12, 11)], rdn, rdn);
      in.imm = bits(hw, 7, 0);
      break;
    }
  }
  // A compare has no result but the flags, so it sets them inside an IT block as well.
  if (in.op == Op::CmpImm) {
    in.flags |= inst_flag::kSetFlags;
  } else {
    set_flags_outside_it(in, position);
  }
  return in;
}

// Data processing on two low registers: 010000.
Instruction data_processing(std::uint16_t hw, ItPosition position) {
  const std::uint8_t rdn = low_reg(hw, 0), rm = low_reg(hw, 3);
  Instruction in;
  switch (bits(hw, 9, 6)) {
    case 0x0:
      in = make(Op::AndReg, rdn, rdn, rm);
      break;
    case 0x1:
      in = make(Op::EorReg, rdn, rdn, rm);
      break;
    // The register shifts take the value from rn and the amount from rm: 0x4088 shifts r0 left by
    // the bottom byte of r1.
    case 0x2:
      in = make(Op::LslReg, rdn, rdn, rm);
      break;
    case 0x3:
      in = make(Op::LsrReg, rdn, rdn, rm);
      break;
    case 0x4:
      in = make(Op::AsrReg, rdn, rdn, rm);
      break;
    case 0x5:
      in = make(Op::AdcReg, rdn, rdn, rm);
      break;
    case 0x6:
      in = make(Op::SbcReg, rdn, rdn, rm);
      break;
    case 0x7:
      in = make(Op::RorReg, rdn, rdn, rm);
      break;
    // TST, CMP and CMN write no register, so rd is left 0 and the first operand goes in rn alone.
    case 0x8:
      in = make(Op::TstReg, 0, rdn, rm);
      break;
    // The source goes in rn and the immediate keeps its default of 0, which makes the result 0 -
    // rm.
    case 0x9:
      in = make(Op::RsbImm, rdn, rm);
      break;  // NEG: RSB #0
    case 0xA:
      in = make(Op::CmpReg, 0, rdn, rm);
      break;
    case 0xB:
      in = make(Op::CmnReg, 0, rdn, rm);
      break;
    case 0xC:
      in = make(Op::OrrReg, rdn, rdn, rm);
      break;
    case 0xD:
      in = make(Op::Mul, rdn, rm, rdn);
      break;
    case 0xE:
      in = make(Op::BicReg, rdn, rdn, rm);
      break;
    default:
      in = make(Op::MvnReg, rdn, 0, rm);
      break;
  }
  if (in.op == Op::TstReg || in.op == Op::CmpReg || in.op == Op::CmnReg) {
    in.flags |= inst_flag::kSetFlags;
  } else {
    set_flags_outside_it(in, position);
  }
  return in;
}

// Special data processing and branch and exchange: 010001.
Instruction special_data_branch(std::uint16_t hw, ItPosition position) {
  // The destination's top bit is split off into bit 7: 0x4680 has bit 7 set and 000 at the bottom,
  // so it writes r8.
  const std::uint8_t rdn = static_cast<std::uint8_t>(bit(hw, 7) << 3 | bits(hw, 2, 0));
  const std::uint8_t rm = reg(hw, 3);
  switch (bits(hw, 9, 8)) {
    case 0:  // ADD (register)
      if (rdn == 15) {
        // Writing the PC is a branch, so the IT rule applies to it; an ADD with the PC as both
        // operands is refused too.
        if (rm == 15 || !branch_allowed(position)) return undefined(2);
        return make(Op::AddPc, 15, 15, rm);
      }
      // Unlike the low-register ADD, this form and the MOV below leave the flags alone even
      // outside an IT block.
      return make(Op::AddReg, rdn, rdn, rm);
    case 1:  // CMP (register), high registers
      // Two low registers have their own CMP encoding in data_processing(), so this one must name
      // at least one high register.
      if ((rdn < 8 && rm < 8) || rdn == 15 || rm == 15) return undefined(2);
      {
        Instruction in = make(Op::CmpReg, 0, rdn, rm);
        in.flags |= inst_flag::kSetFlags;
        return in;
      }
    case 2:  // MOV (register)
      if (rdn == 15) {
        if (!branch_allowed(position)) return undefined(2);
        return make(Op::MovPc, 15, 0, rm);
      }
      return make(Op::MovReg, rdn, 0, rm);
    default:  // BX, BLX
      if (bits(hw, 2, 0) != 0 || !branch_allowed(position)) return undefined(2);
      if (bit(hw, 7)) return rm == 15 ? undefined(2) : make(Op::Blx, 0, 0, rm);
      return make(Op::Bx, 0, 0, rm);
  }
}

// Load/store single data item: 0101xx, 011xxx, 100xxx.
Instruction load_store_single(std::uint16_t hw) {
  const std::uint8_t rt = low_reg(hw, 0), rn = low_reg(hw, 3);
  Instruction in;
  in.rd = rt;
  in.rn = rn;
  if (bits(hw, 15, 12) == 0b0101) {
    // Both tables are indexed by bits 11-9; entries 3 and 7 are the signed loads. 0x5E88 gives
    // index 7: a signed halfword from [r1 + r2] into r0. shift_amount stays 0, so the index is not
    // scaled.
    static constexpr Op kOps[] = {Op::StoreReg, Op::StoreReg, Op::StoreReg, Op::LoadReg,
                                  Op::LoadReg,  Op::LoadReg,  Op::LoadReg,  Op::LoadReg};
    static constexpr std::uint8_t kAccess[] = {4, 2, 1, 1 | access::kSigned,
                                               4, 2, 1, 2 | access::kSigned};
    const unsigned opb = bits(hw, 11, 9);
    in.op = kOps[opb];
    in.access = kAccess[opb];
    in.rm = low_reg(hw, 6);
    return in;
  }
  const bool load = bit(hw, 11);
  // The offset counts units of the access width, so it is scaled below: 0x6848 has imm5 = 1 and
  // loads a word from [r1 + 4].
  const std::uint32_t imm5 = bits(hw, 10, 6);
  in.op = load ? Op::LoadImm : Op::StoreImm;
  switch (bits(hw, 15, 12)) {
    case 0b0110:
      in.access = 4;
      in.imm = imm5 << 2;
      break;
    case 0b0111:
      in.access = 1;
      in.imm = imm5;
      break;
    case 0b1000:
      in.access = 2;
      in.imm = imm5 << 1;
      break;
    // Only 0b1001 gets here. Its register sits in bits 10-8, so the rd and rn set above are
    // replaced.
    default:  // SP-relative
      in.access = 4;
      in.rd = low_reg(hw, 8);
      in.rn = 13;
      in.imm = bits(hw, 7, 0) << 2;
      break;
  }
  return in;
}

// Miscellaneous 16-bit instructions: 1011xx.
Instruction miscellaneous(std::uint16_t hw, ItPosition position) {
  const std::uint32_t op = bits(hw, 11, 5);
  if ((op & 0b1111100) == 0b0000000 || (op & 0b1111100) == 0b0000100) {  // ADD/SUB SP, #imm
    Instruction in = make(bit(hw, 7) ? Op::SubImm : Op::AddImm, 13, 13);
    in.imm = bits(hw, 6, 0) << 2;
    return in;
  }
  // Bits 11 and 9 are left out of the match: bit 11 picks CBNZ, and bit 9 is the offset's top bit.
  // The offset is 0 to 126 and never negative, so these only branch forward.
  if ((op & 0b0101000) == 0b0001000) {  // CBZ, CBNZ
    if (in_it(position)) return undefined(2);
    Instruction in = make(bit(hw, 11) ? Op::Cbnz : Op::Cbz, 0, low_reg(hw, 0));
    in.imm = (bit(hw, 9) << 6 | bits(hw, 7, 3) << 1);
    return in;
  }
  if ((op & 0b1111000) == 0b0010000) {  // extends
    static constexpr Op kOps[] = {Op::Sxth, Op::Sxtb, Op::Uxth, Op::Uxtb};
    return make(kOps[bits(hw, 7, 6)], low_reg(hw, 0), 0, low_reg(hw, 3));
  }
  if ((op & 0b1110000) == 0b0100000) {  // PUSH: STMDB sp!
    Instruction in = make(Op::Stmdb, 0, 13);
    // Bit 8 stands for LR, r14: 0xB510 becomes the list 0x4010, r4 and LR.
    in.imm = bits(hw, 7, 0) | bit(hw, 8) << 14;
    in.flags |= inst_flag::kWriteback;
    if (in.imm == 0) return undefined(2);
    return in;
  }
  if ((op & 0b1110000) == 0b1100000) {  // POP: LDM sp!
    Instruction in = make(Op::Ldm, 0, 13);
    in.imm = bits(hw, 7, 0) | bit(hw, 8) << 15;
    in.flags |= inst_flag::kWriteback;
    // Only a list with the PC makes POP a branch, so only then does the IT position matter.
    if (in.imm == 0 || (bit(hw, 8) && !branch_allowed(position))) return undefined(2);
    return in;
  }
  if (op == 0b0110011) {  // CPS
    // At least one of PRIMASK and FAULTMASK must be named. 0xB672 passes with imm = 2 and ra = 1,
    // which sets PRIMASK.
    if (bits(hw, 3, 2) != 0 || bits(hw, 1, 0) == 0 || in_it(position)) return undefined(2);
    Instruction in = make(Op::Cps);
    in.imm = bits(hw, 1, 0);
    in.ra = bit(hw, 4);
    return in;
  }
  if ((op & 0b1111000) == 0b1010000) {  // REV, REV16, REVSH
    // The pattern 0b10 is no instruction; its table entry makes the result Undefined without a
    // separate test.
    static constexpr Op kOps[] = {Op::Rev, Op::Rev16, Op::Undefined, Op::Revsh};
    Instruction in = make(kOps[bits(hw, 7, 6)], low_reg(hw, 0), 0, low_reg(hw, 3));
    return in;
  }
  if ((op & 0b1111000) == 0b1110000) {  // BKPT
    Instruction in = make(Op::Bkpt);
    in.imm = bits(hw, 7, 0);
    return in;
  }
  if ((op & 0b1111000) == 0b1111000) {  // IT and hints
    const std::uint32_t firstcond = bits(hw, 7, 4), mask = bits(hw, 3, 0);
    // Hints share this space with a zero mask, and return before the IT check below because they
    // may stand in an IT block.
    if (mask == 0) {
      return make(firstcond == 3 ? Op::Wfi : Op::Nop);
    }
    // True when the mask has a single bit set. For firstcond 0xE that means a block without an
    // "else" slot, of one to four instructions: 0b0100 is two "then" slots. Another set bit would
    // be an "else", whose condition would be 0xF.
    const bool one_instruction =
        mask == 0b1000 || mask == 0b0100 || mask == 0b0010 || mask == 0b0001;
    if (firstcond == 0xF || (firstcond == 0xE && !one_instruction) || in_it(position)) {
      return undefined(2);
    }
    // firstcond and mask together form the starting ITSTATE. 0xBF0C gives 0x0C: the first
    // instruction runs on Eq, then it_advance() yields 0x18, condition Ne and the last position.
    Instruction in = make(Op::It);
    in.cond = static_cast<Condition>(firstcond);
    in.imm = mask;
    return in;
  }
  return undefined(2);
}

}  // namespace

Instruction decode_16(std::uint16_t hw, ItPosition position) {
  Instruction in;
  switch (bits(hw, 15, 10)) {
    case 0b010000:
      in = data_processing(hw, position);
      break;
    case 0b010001:
      in = special_data_branch(hw, position);
      break;
    case 0b010010:
    case 0b010011:  // LDR (literal)
      in = make(Op::LoadLiteral, low_reg(hw, 8));
      in.access = 4;
      in.imm = bits(hw, 7, 0) << 2;
      break;
    case 0b101000:
    case 0b101001:  // ADR
      in = make(Op::Adr, low_reg(hw, 8));
      in.imm = bits(hw, 7, 0) << 2;
      break;
    case 0b101010:
    case 0b101011:  // ADD Rd, SP, #imm
      in = make(Op::AddImm, low_reg(hw, 8), 13);
      in.imm = bits(hw, 7, 0) << 2;
      break;
    case 0b110000:
    case 0b110001:  // STM Rn!
      in = make(Op::Stm, 0, low_reg(hw, 8));
      in.imm = bits(hw, 7, 0);
      in.flags |= inst_flag::kWriteback;
      if (in.imm == 0) return undefined(2);
      break;
    case 0b110010:
    case 0b110011:  // LDM Rn{!}: writeback unless Rn is in the list
      in = make(Op::Ldm, 0, low_reg(hw, 8));
      in.imm = bits(hw, 7, 0);
      // With the base in the list the loaded value must remain, so there is no writeback: 0xC903
      // loads r0 and r1 from [r1] and leaves r1 as loaded.
      if (!(in.imm & (1u << in.rn))) in.flags |= inst_flag::kWriteback;
      if (in.imm == 0) return undefined(2);
      break;
    case 0b110100:
    case 0b110101:
    case 0b110110:
    case 0b110111: {  // B<c>, UDF, SVC
      const std::uint32_t cond = bits(hw, 11, 8);
      if (cond == 0xE) return undefined(2);
      if (cond == 0xF) {
        in = make(Op::Svc);
        in.imm = bits(hw, 7, 0);
        break;
      }
      // This form carries its own condition, so it may not stand in an IT block even as the last
      // instruction; the unconditional B below may. SVC has already been taken out above.
      if (in_it(position)) return undefined(2);
      in = make(Op::BCond);
      in.cond = static_cast<Condition>(cond);
      // The offset is relative to the instruction's address + 4: 0xD0FE gives 0x1FC, which is -4
      // in 9 bits, a branch to itself. The range is -256 to 254.
      in.imm = static_cast<std::uint32_t>(sign_extend(bits(hw, 7, 0) << 1, 9));
      break;
    }
    case 0b111000:
    case 0b111001:  // B
      if (!branch_allowed(position)) return undefined(2);
      in = make(Op::B);
      // Eleven bits doubled make a 12-bit signed offset, from -2048 to 2046.
      in.imm = static_cast<std::uint32_t>(sign_extend(bits(hw, 10, 0) << 1, 12));
      break;
    default:
      if (bits(hw, 15, 14) == 0b00) {
        in = shift_add_sub_move(hw, position);
      } else if (bits(hw, 15, 12) == 0b1011) {
        in = miscellaneous(hw, position);
      } else {
        in = load_store_single(hw);
      }
      break;
  }
  in.size = 2;
  return in;
}

}  // namespace velmor::cpu::decoding
