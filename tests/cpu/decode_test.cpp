// The decoder: encodings of each table into their decoded form, the encodings a Cortex-M3
// does not have, and the questions asked of a decoded instruction.
#include "cpu/decode.hpp"

#include "../case_name.hpp"
#include "gtest/gtest.h"

namespace velmor::cpu {
namespace {

// One encoding and what it must decode to. Sixteen-bit encodings leave the second halfword 0.
// Operands a case leaves out are still compared, against 0, unless the expected operation is
// Undefined or NoCoprocessor.
struct DecodeCase {
  const char* description;
  std::uint16_t first, second;
  Op op;
  std::uint8_t rd = 0, rn = 0, rm = 0;
  std::uint32_t imm = 0;
  // Some halfwords change meaning with their place in an IT block: 0xBD10 is a pop into the PC
  // outside one, but undefined inside, where it is not the last instruction.
  ItPosition position = ItPosition::Outside;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheOperationAndOperands) {
  const DecodeCase& c = GetParam();
  const Instruction in = decode(c.first, c.second, c.position);
  EXPECT_EQ(in.op, c.op);
  // The length follows from the first halfword alone, so even a rejected encoding must report the
  // right size.
  EXPECT_EQ(in.size, instruction_size(c.first));
  // A rejected encoding has no meaningful operands, so whatever the decoder left in those fields
  // is not compared.
  if (c.op == Op::Undefined || c.op == Op::NoCoprocessor) return;
  EXPECT_EQ(in.rd, c.rd);
  EXPECT_EQ(in.rn, c.rn);
  EXPECT_EQ(in.rm, c.rm);
  EXPECT_EQ(in.imm, c.imm);
}

// The meaning of imm depends on the operation. For push {r4, lr} it is the register list, bits 4
// and 14, or 0x4010. For the backward beq it is the byte offset: 0xFE is -2 halfwords, so -4, or
// 0xFFFFFFFC. For ubfx it is the width 8, and the low bit position 4 is not compared. The
// pre-indexed ldr.w with #-4 gives the plain 4, without its sign. Fields an operation does not use
// may still carry encoding bits: movw r0 #0x1234 expects rn 1, the top digit of its immediate. For
// strex, rd is the register stored, r1, not the status register r2.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    ::testing::Values(
        DecodeCase{"movs r3 #200", 0x23C8, 0, Op::MovImm, 3, 3, 0, 200},
        DecodeCase{"adds r7 r7 #1 high fields", 0x1C7F, 0, Op::AddImm, 7, 7, 0, 1},
        DecodeCase{"add r8 r9", 0x44C8, 0, Op::AddReg, 8, 8, 9},
        DecodeCase{"mov pc r3", 0x469F, 0, Op::MovPc, 15, 0, 3},
        DecodeCase{"ldr r2 sp 8", 0x9A02, 0, Op::LoadImm, 2, 13, 0, 8},
        DecodeCase{"push r4 lr", 0xB510, 0, Op::Stmdb, 0, 13, 0, 0x4010},
        DecodeCase{"pop r4 pc", 0xBD10, 0, Op::Ldm, 0, 13, 0, 0x8010},
        DecodeCase{"pop pc inside an it block", 0xBD10, 0, Op::Undefined, 0, 0, 0, 0,
                   ItPosition::Inside},
        DecodeCase{"cbnz r1", 0xB919, 0, Op::Cbnz, 0, 1, 0, 6},
        DecodeCase{"beq back", 0xD0FE, 0, Op::BCond, 0, 0, 0, 0xFFFFFFFC},
        DecodeCase{"b<c> inside an it block", 0xD0FE, 0, Op::Undefined, 0, 0, 0, 0,
                   ItPosition::Last},
        DecodeCase{"svc 5", 0xDF05, 0, Op::Svc, 0, 0, 0, 5},
        DecodeCase{"udf 16-bit", 0xDE00, 0, Op::Undefined},
        DecodeCase{"it with firstcond 1111", 0xBFF8, 0, Op::Undefined},
        DecodeCase{"rev 10 is undefined", 0xBA80, 0, Op::Undefined},
        DecodeCase{"cpsid i", 0xB672, 0, Op::Cps, 0, 0, 0, 2},
        DecodeCase{"wfi", 0xBF30, 0, Op::Wfi}, DecodeCase{"yield is a nop", 0xBF10, 0, Op::Nop},
        DecodeCase{"and.w r1 r2 #0xff00ff00", 0xF002, 0x21FF, Op::AndImm, 1, 2, 0, 0xFF00FF00},
        DecodeCase{"tst.w r0 #rotated", 0xF010, 0x4F80, Op::TstImm, 15, 0, 0, 0x40000000},
        DecodeCase{"movw r0 #0x1234", 0xF241, 0x2034, Op::MovImm, 0, 1, 0, 0x1234},
        DecodeCase{"addw r1 sp #0xfff", 0xF60D, 0x71FF, Op::AddImm, 1, 13, 0, 0xFFF},
        DecodeCase{"adr.w sub", 0xF2AF, 0x0004, Op::Adr, 0, 15, 0, 0xFFFFFFFC},
        DecodeCase{"ssat16 is dsp", 0xF320, 0x0000, Op::Undefined},
        DecodeCase{"pkhbt is dsp", 0xEAC0, 0x0001, Op::Undefined},
        DecodeCase{"ubfx r0 r1 #4 #8", 0xF3C1, 0x1007, Op::Ubfx, 0, 1, 0, 8},
        DecodeCase{"lsl.w r0 r1 r2", 0xFA01, 0xF002, Op::LslReg, 0, 1, 2},
        DecodeCase{"sxtab is dsp", 0xFA41, 0xF082, Op::Undefined},
        DecodeCase{"clz with two different rm", 0xFAB1, 0xF082, Op::Undefined},
        DecodeCase{"mls", 0xFB01, 0x3012, Op::Mls, 0, 1, 2},
        DecodeCase{"smulbb is dsp", 0xFB11, 0xF002, Op::Undefined},
        DecodeCase{"udiv r0 r1 r2", 0xFBB1, 0xF0F2, Op::Udiv, 0, 1, 2},
        DecodeCase{"ldr.w r0 r1 #-4 pre-indexed", 0xF851, 0x0D04, Op::LoadIndexed, 0, 1, 0, 4},
        DecodeCase{"ldrt", 0xF851, 0x0E04, Op::LoadIndexed, 0, 1, 0, 4},
        DecodeCase{"ldr.w pc literal", 0xF8DF, 0xF008, Op::LoadLiteral, 15, 15, 0, 8},
        DecodeCase{"pld is a hint", 0xF891, 0xF000, Op::Nop},
        DecodeCase{"strb.w to pc base", 0xF88F, 0x0000, Op::Undefined},
        DecodeCase{"ldrd r0 r1 pc", 0xE9DF, 0x0102, Op::Ldrd, 0, 15, 0, 8},
        DecodeCase{"ldrd t equal t2", 0xE9D2, 0x0000, Op::Undefined},
        DecodeCase{"strex r2 r1 r0", 0xE840, 0x1200, Op::Strex, 1, 0, 0, 0},
        DecodeCase{"tbh r0 r1", 0xE8D0, 0xF011, Op::Tbh, 0, 0, 1},
        DecodeCase{"ldm.w one register", 0xE890, 0x0001, Op::Undefined},
        DecodeCase{"stmdb sp with pc", 0xE92D, 0x8001, Op::Undefined},
        DecodeCase{"bl", 0xF000, 0xF802, Op::Bl, 0, 0, 0, 4},
        DecodeCase{"b.w back", 0xF7FF, 0xBFFE, Op::B, 0, 0, 0, 0xFFFFFFFC},
        DecodeCase{"blx immediate", 0xF000, 0xE800, Op::Undefined},
        DecodeCase{"msr basepri_max r3", 0xF383, 0x8812, Op::Msr, 0, 3, 0, 18},
        DecodeCase{"mrs r0 ipsr", 0xF3EF, 0x8005, Op::Mrs, 0, 0, 0, 5},
        DecodeCase{"dmb", 0xF3BF, 0x8F5F, Op::Nop}, DecodeCase{"clrex", 0xF3BF, 0x8F2F, Op::Clrex},
        DecodeCase{"cps.w", 0xF3AF, 0x8600, Op::Undefined},
        DecodeCase{"udf.w", 0xF7F0, 0xA000, Op::Undefined},
        DecodeCase{"mrc p15", 0xEE10, 0x0F10, Op::NoCoprocessor},
        DecodeCase{"vadd.f32", 0xEE30, 0x0A00, Op::NoCoprocessor},
        DecodeCase{"ldc2", 0xFC90, 0x0000, Op::NoCoprocessor}),
    [](const auto& info) { return velmor::test::case_name(info.param.description); });

// The same halfword is ADDS outside an IT block and a conditional ADD without flags inside it, so
// the decoder can only tell them apart by the position it is given. CMP has no other result than
// the flags and is exempt.
TEST(DecodeFlags, SixteenBitFormsSetFlagsOnlyOutsideItBlocks) {
  EXPECT_TRUE(decode(0x1840, 0).sets_flags());  // adds r0, r0, r1
  EXPECT_FALSE(decode(0x1840, 0, ItPosition::Inside).sets_flags());
  EXPECT_TRUE(decode(0x4288, 0, ItPosition::Inside).sets_flags()) << "cmp always sets them";
}

// A rotated immediate sets the carry to its own bit 31, which is known at decoding. Here 0x80
// rotated right by 9 is 0x40000000, so the carry is known and clear. Rotated by 8 it is
// 0x80000000, and the carry is set.
TEST(DecodeFlags, ModifiedImmediateCarriesOnlyWhenRotated) {
  const Instruction rotated = decode(0xF010, 0x4F80, ItPosition::Outside);
  EXPECT_TRUE(rotated.has(inst_flag::kCarryKnown));
  EXPECT_FALSE(rotated.has(inst_flag::kCarrySet));
  const Instruction top_bit = decode(0xF010, 0x4F00, ItPosition::Outside);  // #0x80000000
  EXPECT_TRUE(top_bit.has(inst_flag::kCarrySet));
  // 0xFF00FF00 has bit 31 set too, but it is made by repeating a byte, not by rotation, so the
  // carry stays as it was before the instruction.
  EXPECT_FALSE(decode(0xF002, 0x21FF, ItPosition::Outside).has(inst_flag::kCarryKnown));
}

// load_access describes a load that reads one place at base plus a signed offset and changes no
// base register. It is empty for the pre-indexed form, whose writeback such a description would
// lose.
TEST(DecodeQueries, LoadsTellTheirBaseOffsetAndWidth) {
  const auto ldr = decode(0x6848, 0).load_access();  // ldr r0, [r1, #4]
  ASSERT_TRUE(ldr);
  EXPECT_EQ(ldr->base, 1);
  EXPECT_EQ(ldr->offset, 4);
  EXPECT_EQ(ldr->width, 4);
  const auto negative = decode(0xF831, 0x0C02).load_access();  // ldrh.w r0, [r1, #-2]
  ASSERT_TRUE(negative);
  // Here the sign is part of the offset, unlike the imm of the pre-indexed load in the table
  // above.
  EXPECT_EQ(negative->offset, -2);
  EXPECT_EQ(negative->width, 2);
  const Instruction literal = decode(0x4801, 0);  // ldr r0, [pc, #4]
  ASSERT_TRUE(literal.load_access());
  EXPECT_EQ(literal.load_access()->base, 15);
  // The PC reads as the instruction's address plus 4, rounded down to a word: 0x102 + 4 = 0x106,
  // then 0x104, and the offset 4 gives 0x108.
  EXPECT_EQ(literal.literal_address(0x102), 0x108u);
  EXPECT_FALSE(decode(0xF851, 0x0D04).load_access()) << "writeback";
  // A pop counts as a load although it fills several registers.
  EXPECT_TRUE(decode(0xBD10, 0).is_load());
  EXPECT_FALSE(decode(0xBD10, 0).may_store());
  EXPECT_TRUE(decode(0xB510, 0).may_store());
}

TEST(DecodeQueries, WrittenRegistersAndBranches) {
  // The pop writes SP as well as the registers in its list, so bit 13 is expected next to r4 and
  // the PC.
  EXPECT_EQ(decode(0xBD10, 0).written_registers(), (1u << 4) | (1u << 13) | (1u << 15));
  EXPECT_EQ(decode(0xFBA1, 0x2303).written_registers(), (1u << 2) | (1u << 3));  // umull
  EXPECT_EQ(decode(0x4288, 0).written_registers(), 0);                           // cmp
  const Instruction bl = decode(0xF000, 0xF802);
  EXPECT_TRUE(bl.is_call());
  // Offsets count from the instruction's address plus 4: 0x200 + 4 + 4 = 0x208. The beq below has
  // offset -4 and so branches to itself.
  EXPECT_EQ(bl.direct_target(0x200), 0x208u);
  EXPECT_EQ(decode(0xD0FE, 0).direct_target(0x200), 0x200u);
  EXPECT_TRUE(decode(0xD0FE, 0).is_conditional_branch());
  EXPECT_TRUE(decode(0x4770, 0).is_branch());  // bx lr
  // The target of bx lr is in a register, so it cannot be known from the encoding.
  EXPECT_FALSE(decode(0x4770, 0).direct_target(0));
}

TEST(DecodeQueries, ItLengthAndSpecialRegisters) {
  // The lowest set bit of the last four bits ends the block: 1000 covers one instruction, 1100 two
  // and 0001 four.
  EXPECT_EQ(decode(0xBF08, 0).it_length(), 1u);       // it eq
  EXPECT_EQ(decode(0xBF0C, 0).it_length(), 2u);       // ite eq
  EXPECT_EQ(decode(0xBF01, 0).it_length(), 4u);       // itttt eq
  EXPECT_TRUE(decode(0xB662, 0).may_unmask());        // cpsie i
  EXPECT_FALSE(decode(0xB672, 0).may_unmask());       // cpsid i
  // The new mask comes from r3, whose value is unknown at decoding, so the answer has to be yes.
  // The direction of a cps is in its encoding, which lets cpsid answer no.
  EXPECT_TRUE(decode(0xF383, 0x8810).may_unmask());   // msr primask, r3
  EXPECT_FALSE(decode(0xF383, 0x8814).may_unmask());  // msr control, r3
  // CONTROL selects between the main and process stacks, so writing it can change SP without
  // naming it.
  EXPECT_TRUE(decode(0xF383, 0x8814).changes_stack_pointer());
  EXPECT_TRUE(decode(0xF383, 0x8814).changes_special_registers());
  EXPECT_TRUE(decode(0xB082, 0).changes_stack_pointer());  // sub sp, #8
}

}  // namespace
}  // namespace velmor::cpu
