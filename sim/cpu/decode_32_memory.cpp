// The 32-bit load and store encodings: single items of every size and addressing mode,
// doubles, multiples, exclusives and the table branches.
#include <bit>

#include "cpu/decode_fields.hpp"

namespace velmor::cpu::decoding {
namespace {

// Turns a 32-bit load or store encoding into an Instruction whose registers, imm, flags and access
// describe the transfer, or into Undefined when the register choice is not allowed.
// decode_32_memory picks the helper: bits 12..11 of the first halfword equal to 0b01 mean a
// multiple, or with bit 6 set a pair, exclusive or table branch; the rest are single transfers.
// The IT position matters only to forms that can write the PC, which branch_allowed checks. The
// size is set last, over whatever the helper returned.
bool bad_or_sp(std::uint8_t r) {
  return r == 13 || r == 15;
}
bool branch_allowed(ItPosition position) {
  return position != ItPosition::Inside;
}

// LDM, LDMDB, STM, STMDB (PUSH.W and POP.W among them).
Instruction load_store_multiple(std::uint16_t hw1, std::uint16_t hw2, ItPosition position) {
  const std::uint32_t op = bits(hw1, 8, 7);
  const bool load = bit(hw1, 4);
  if (op == 0b00 || op == 0b11) return undefined(4);
  Instruction in;
  in.op = op == 0b01 ? (load ? Op::Ldm : Op::Stm) : (load ? Op::Ldmdb : Op::Stmdb);
  in.rn = reg(hw1, 0);
  // The whole halfword is kept as the register list, bit n for register n, so written_registers
  // and read_registers can use it directly as a mask.
  in.imm = hw2;
  if (bit(hw1, 5)) in.flags |= inst_flag::kWriteback;
  const bool wback = bit(hw1, 5);
  if (in.rn == 15 || std::popcount(in.imm) < 2 || bit(hw2, 13)) return undefined(4);
  // Writeback and the list must not both claim the base: with rn = 4 and a list of 0x0030, bit 4
  // is in both and the encoding is refused.
  if (wback && (in.imm & (1u << in.rn))) return undefined(4);
  if (load) {
    // Loading the PC is a branch, so it is refused in the middle of an IT block, and also when LR
    // is in the same list.
    if (bit(hw2, 15) && (bit(hw2, 14) || !branch_allowed(position))) return undefined(4);
  } else if (bit(hw2, 15)) {
    return undefined(4);
  }
  return in;
}

// LDRD, STRD, the exclusives, TBB and TBH.
Instruction dual_exclusive_table(std::uint16_t hw1, std::uint16_t hw2, ItPosition position) {
  // op1 holds P and U, op2 holds W and L. The exclusives and table branches occupy P = 0, W = 0,
  // so they are tested first; whatever reaches the LDRD/STRD part is indexed, writes back, or
  // both.
  const std::uint32_t op1 = bits(hw1, 8, 7), op2 = bits(hw1, 5, 4), op3 = bits(hw2, 7, 4);
  Instruction in;
  in.rn = reg(hw1, 0);
  in.rd = reg(hw2, 12);
  if (op1 == 0b00 && op2 == 0b00) {  // STREX
    in.op = Op::Strex;
    // ra receives the success status, which is why it may be neither the base nor the register
    // being stored.
    in.ra = reg(hw2, 8);
    // The offset is stored in words: a field of 3 becomes 12 bytes.
    in.imm = bits(hw2, 7, 0) << 2;
    if (bad_or_sp(in.ra) || bad_or_sp(in.rd) || in.rn == 15 || in.ra == in.rn || in.ra == in.rd) {
      return undefined(4);
    }
    return in;
  }
  if (op1 == 0b00 && op2 == 0b01) {  // LDREX
    in.op = Op::Ldrex;
    in.imm = bits(hw2, 7, 0) << 2;
    if (bits(hw2, 11, 8) != 0xF || bad_or_sp(in.rd) || in.rn == 15) return undefined(4);
    return in;
  }
  if (op1 == 0b01 && op2 == 0b00) {  // STREXB, STREXH
    if (op3 != 0b0100 && op3 != 0b0101) return undefined(4);
    in.op = op3 == 0b0100 ? Op::Strexb : Op::Strexh;
    in.ra = reg(hw2, 0);
    if (bits(hw2, 11, 8) != 0xF || bad_or_sp(in.ra) || bad_or_sp(in.rd) || in.rn == 15 ||
        in.ra == in.rn || in.ra == in.rd) {
      return undefined(4);
    }
    return in;
  }
  if (op1 == 0b01 && op2 == 0b01) {  // TBB, TBH, LDREXB, LDREXH
    if (op3 == 0b0000 || op3 == 0b0001) {
      in.op = op3 == 0 ? Op::Tbb : Op::Tbh;
      // Bits 15..12 are fixed ones in the table branches, not a register, so rd is cleared instead
      // of staying 15.
      in.rd = 0;
      in.rm = reg(hw2, 0);
      if (bits(hw2, 15, 8) != 0xF0 || in.rn == 13 || bad_or_sp(in.rm) ||
          !branch_allowed(position)) {
        return undefined(4);
      }
      return in;
    }
    if (op3 != 0b0100 && op3 != 0b0101) return undefined(4);
    in.op = op3 == 0b0100 ? Op::Ldrexb : Op::Ldrexh;
    if (bits(hw2, 11, 8) != 0xF || bits(hw2, 3, 0) != 0xF || bad_or_sp(in.rd) || in.rn == 15) {
      return undefined(4);
    }
    return in;
  }
  // LDRD, STRD: P = op1<1>, U = op1<0>, W = op2<1>.
  const bool load = bit(op2, 0), index = bit(op1, 1), add = bit(op1, 0), wback = bit(op2, 1);
  in.op = load ? Op::Ldrd : Op::Strd;
  in.ra = reg(hw2, 8);
  in.imm = bits(hw2, 7, 0) << 2;
  // imm stays an unsigned distance; without kAdd it is subtracted from the base.
  in.flags |= (index ? inst_flag::kIndex : 0) | (add ? inst_flag::kAdd : 0) |
              (wback ? inst_flag::kWriteback : 0);
  if (bad_or_sp(in.rd) || bad_or_sp(in.ra)) return undefined(4);
  if (wback && (in.rn == in.rd || in.rn == in.ra)) return undefined(4);
  // Two loads into one register would conflict, while STRD may store the same register twice.
  if (load && in.rd == in.ra) return undefined(4);
  // The PC can only be the base of a literal LDRD, which neither stores nor writes back.
  if (in.rn == 15 && (!load || wback)) return undefined(4);
  return in;
}

// Single loads and stores: LDR, LDRB, LDRSB, LDRH, LDRSH, STR, STRB, STRH in their immediate,
// register, literal and indexed forms, the unprivileged forms and the memory hints.
Instruction load_store_single(std::uint16_t hw1, std::uint16_t hw2, ItPosition position) {
  const std::uint32_t size = bits(hw1, 6, 5);
  const bool load = bit(hw1, 4), is_signed = bit(hw1, 8), imm12_form = bit(hw1, 7);
  if (size == 3 || (size == 2 && is_signed) || (!load && is_signed)) return undefined(4);
  Instruction in;
  in.rn = reg(hw1, 0);
  in.rd = reg(hw2, 12);
  // The low bits of access are the byte count: size 0, 1 and 2 give 1, 2 and 4.
  in.access = static_cast<std::uint8_t>((1u << size) | (is_signed ? access::kSigned : 0));
  const bool word = size == 2;
  // Rt = PC: a word load writes the PC; on bytes and halfwords the plain forms are hints.
  const bool hint = load && !word && in.rd == 15;
  if (in.rn == 15) {
    if (!load) return undefined(4);
    in.op = Op::LoadLiteral;
    // A backward literal keeps its sign by wrapping: a distance of 8 becomes 0xFFFFFFF8, which
    // reads as -8 when cast to signed.
    in.imm = imm12_form ? bits(hw2, 11, 0) : 0u - bits(hw2, 11, 0);
  } else if (imm12_form) {
    in.op = load ? Op::LoadImm : Op::StoreImm;
    in.imm = bits(hw2, 11, 0);
  } else if (bit(hw2, 11)) {
    const bool index = bit(hw2, 10), add = bit(hw2, 9), wback = bit(hw2, 8);
    if (!index && !wback) return undefined(4);
    in.op = load ? Op::LoadIndexed : Op::StoreIndexed;
    in.imm = bits(hw2, 7, 0);
    // A plain positive offset already has the 12-bit form, so this combination of P, U and W marks
    // the unprivileged access instead.
    if (index && add && !wback) {
      in.access |= access::kUnprivileged;
      if (in.rd == 15) return undefined(4);
    }
    in.flags |= (index ? inst_flag::kIndex : 0) | (add ? inst_flag::kAdd : 0) |
                (wback ? inst_flag::kWriteback : 0);
    // With the unindexed case gone, only a negative offset without writeback remains valid as a
    // hint.
    if (hint && (wback || add)) return undefined(4);
    if (wback && in.rn == in.rd) return undefined(4);
  } else if (bits(hw2, 11, 6) == 0) {
    in.op = load ? Op::LoadReg : Op::StoreReg;
    in.rm = reg(hw2, 0);
    in.shift_amount = static_cast<std::uint8_t>(bits(hw2, 5, 4));
    if (bad_or_sp(in.rm)) return undefined(4);
  } else {
    return undefined(4);
  }
  if (hint) {
    // A fresh Instruction drops the register and access fields gathered so far. Returning it only
    // here lets the checks above still reject malformed hints.
    Instruction nop;
    nop.op = Op::Nop;
    return nop;
  }
  // Byte and halfword loads with rd = 15 have already left as hints, so a load that gets here is a
  // word load that branches.
  if (in.rd == 15) {
    if (!load || !branch_allowed(position)) return undefined(4);
    in.access |= access::kToPc;
  }
  return in;
}

}  // namespace

Instruction decode_32_memory(std::uint16_t hw1, std::uint16_t hw2, ItPosition position) {
  Instruction in;
  if (bits(hw1, 12, 11) == 0b01) {
    in = bit(hw1, 6) ? dual_exclusive_table(hw1, hw2, position)
                     : load_store_multiple(hw1, hw2, position);
  } else {
    in = load_store_single(hw1, hw2, position);
  }
  in.size = 4;
  return in;
}

}  // namespace velmor::cpu::decoding
