// Results and flags of instructions where the architecture's pseudocode has corners: carries
// of ADC/SBC and of shifts, ThumbExpandImm's carry, saturation's Q, 64-bit multiplies,
// division, bit fields. Each program ends at a BKPT.
#include "../case_name.hpp"
#include "cpu_fixture.hpp"

namespace velmor::cpu::testing {
namespace {

// Given in the order N, Z, C, V. In the first case 0x7F000000 is added to itself: 0xFE000000 is
// negative and not zero, there is no carry out of bit 31, and two positive numbers gave a negative
// one, so it expects true, false, false, true.
struct Flags {
  bool n, z, c, v;
};

// A program that leaves its whole answer in r0. Programs that fill several registers fold them
// together so that a swap shows: the pop that returns through the PC restores 1, 2 and 3, shifts
// the second by 4 and the third by 8, and expects 0x321.
struct ResultCase {
  const char* description;
  // Loaded at 0x100, the default of load, and the cases that read the PC depend on it. After a
  // nop, add r0, pc is at 0x102 and reads 0x106, and it also relies on r0 starting at 0. Literal
  // pools and .word data come after the BKPT, so they are not run as code.
  const char* source;
  // Where a base register is written back, the expected value is a difference that covers both the
  // data and the new base. For the strd with #-8, 10 - 3 = 7 is the data and 0x200000F8 the base,
  // and the unsigned subtraction wraps just as the core's does.
  std::uint32_t r0;
  // Left out where the flags are not the point. Where given, they are those at the BKPT, which may
  // come from an earlier instruction. In the shift by register 0, comparing 0xFFFFFFFF with 0 sets
  // the carry, and the shift must leave it so.
  std::optional<Flags> flags = std::nullopt;
  // Compared in each case, so the default also demands that the instructions which do not saturate
  // leave Q clear. ssat to 8 bits allows -128 to 127: 1000 becomes 127 and sets Q, while -100 fits
  // and does not.
  bool q = false;
};

// CpuTest already derives from ::testing::Test, so the parameter comes through WithParamInterface.
// TestWithParam would bring in a second Test base. Each case gets a new fixture, with its own core
// and memory.
class ResultTest : public CpuTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, GivesTheArchitecturesResultAndFlags) {
  const ResultCase& c = GetParam();
  load(c.source);
  const Exit exit = run();
  // A program that faults or uses up the default budget of 1000 ends with another kind of exit.
  // The test stops here, since r0 and the flags would then say nothing about the instruction.
  ASSERT_EQ(exit.kind, ExitKind::Bkpt) << c.source;
  // Only r0 is compared, so the 64-bit multiplies name it as their high half. smull of -2 and 3 is
  // -6, whose high word is 0xFFFFFFFF. umlal adds 0x100000000 to a high word of 1 and a low word
  // of 5, which leaves 2 on top.
  EXPECT_EQ(reg(0), c.r0);
  if (c.flags) {
    const Registers& r = cpu.regs();
    EXPECT_EQ(r.n, c.flags->n);
    EXPECT_EQ(r.z, c.flags->z);
    // For subtractions the carry means no borrow. In the sbcs case, comparing 0 with 1 clears it,
    // so 5 - 5 takes one more and gives 0xFFFFFFFF, with the carry clear again.
    EXPECT_EQ(r.c, c.flags->c);
    EXPECT_EQ(r.v, c.flags->v);
  }
  EXPECT_EQ(cpu.regs().q, c.q);
}

// Register shifts beyond the word size have their own rules: asr by 40 fills the word with the
// sign and carries bit 31, while ror by 32 keeps the value but still sets the carry from bit 31.
// The tbb case reads entry 1 of its table, the byte 3, and jumps 3 halfwords past the PC: 0x106 +
// 6 = 0x10C, where r0 becomes 2. The 64-bit comparison of 5 with 3 passes its carry from cmp to
// sbcs.w, so bcs is taken and r0 ends as 0 + 2.
INSTANTIATE_TEST_SUITE_P(
    Corners, ResultTest,
    ::testing::Values(
        ResultCase{"adds overflow", "movs r0, #0x7F\n lsls r0, r0, #24\n adds r0, r0, r0\n bkpt",
                   0xFE000000, Flags{true, false, false, true}},
        ResultCase{"adcs carry in and out",
                   "movs r1, #0\n subs r1, r1, #1\n movs r2, #1\n cmp r2, #0\n"
                   " adcs r0, r1, r2\n bkpt",
                   1, Flags{false, false, true, false}},
        ResultCase{"sbcs borrow",
                   "movs r1, #5\n movs r2, #5\n movs r3, #0\n cmp r3, #1\n"
                   " sbcs r0, r1, r2\n bkpt",
                   0xFFFFFFFF, Flags{true, false, false, false}},
        ResultCase{"lsrs 32 carries bit 31",
                   "movs r0, #1\n lsls r0, r0, #31\n lsrs r0, r0, #32\n bkpt", 0,
                   Flags{false, true, true, false}},
        ResultCase{"asr by register 40",
                   "mov r0, #0x80000000\n movs r1, #40\n asrs r0, r0, r1\n bkpt", 0xFFFFFFFF,
                   Flags{true, false, true, false}},
        ResultCase{"ror by register 32 keeps value",
                   "ldr r0, =0x80000001\n movs r1, #32\n rors r0, r0, r1\n bkpt\n.ltorg",
                   0x80000001, Flags{true, false, true, false}},
        ResultCase{"lsl by register 0 keeps carry",
                   "movs r2, #0\n subs r2, r2, #1\n movs r0, #3\n movs r1, #0\n cmp r2, r1\n"
                   " lsls r0, r0, r1\n bkpt",
                   3, Flags{false, false, true, false}},
        ResultCase{"rrx", "movs r1, #1\n cmp r1, #0\n movs r0, #2\n rrxs r0, r0\n bkpt", 0x80000001,
                   Flags{true, false, false, false}},
        ResultCase{"thumbexpandimm rotation sets carry",
                   "movs r1, #0\n cmp r1, #1\n ands r0, r1, #0x80000000\n bkpt", 0,
                   Flags{false, true, true, false}},
        ResultCase{"thumbexpandimm replicated keeps carry",
                   "movs r1, #0\n cmp r1, #1\n mov r2, #-1\n ands r0, r2, #0x00FF00FF\n bkpt",
                   0x00FF00FF, Flags{false, false, false, false}},
        ResultCase{"ssat saturates and sets q", "mov r1, #1000\n ssat r0, #8, r1\n bkpt", 127,
                   std::nullopt, true},
        ResultCase{"usat of a negative", "mov r1, #-5\n usat r0, #8, r1, lsl #1\n bkpt", 0,
                   std::nullopt, true},
        ResultCase{"ssat in range", "mov r1, #-100\n ssat r0, #8, r1\n bkpt", 0xFFFFFF9C},
        ResultCase{"smull high word", "mov r1, #-2\n mov r2, #3\n smull r3, r0, r1, r2\n bkpt",
                   0xFFFFFFFF},
        ResultCase{"umlal accumulates",
                   "mov r1, #0x80000000\n movs r2, #2\n movs r3, #5\n movs r0, #1\n"
                   " umlal r3, r0, r1, r2\n bkpt",
                   2},
        ResultCase{"sdiv rounds to zero", "mov r1, #-7\n movs r2, #2\n sdiv r0, r1, r2\n bkpt",
                   0xFFFFFFFD},
        ResultCase{"sdiv overflow", "mov r1, #0x80000000\n mov r2, #-1\n sdiv r0, r1, r2\n bkpt",
                   0x80000000},
        ResultCase{"udiv by zero without trap",
                   "movs r1, #7\n movs r2, #0\n udiv r0, r1, r2\n"
                   " bkpt",
                   0},
        ResultCase{"bfi", "mov r0, #-1\n movs r1, #0\n bfi r0, r1, #4, #8\n bkpt", 0xFFFFF00F},
        ResultCase{"sbfx", "mov r1, #0x00000F00\n sbfx r0, r1, #8, #4\n bkpt", 0xFFFFFFFF},
        ResultCase{"ubfx", "mov r1, #0x00000F00\n ubfx r0, r1, #6, #4\n bkpt", 0xC},
        ResultCase{"rbit", "movs r1, #1\n rbit r0, r1\n bkpt", 0x80000000},
        ResultCase{"revsh", "movw r1, #0x1280\n revsh r0, r1\n bkpt", 0xFFFF8012},
        ResultCase{"sxtb with rotation", "mov r1, #0x8000\n sxtb r0, r1, ror #8\n bkpt",
                   0xFFFFFF80},
        ResultCase{"clz of zero", "movs r1, #0\n clz r0, r1\n bkpt", 32},
        ResultCase{"movw movt", "movw r0, #0x5678\n movt r0, #0x1234\n bkpt", 0x12345678},
        ResultCase{"add reads pc plus 4", "nop\n add r0, pc\n bkpt", 0x102 + 4},
        ResultCase{"adr aligns the pc", "nop\n adr r0, 1f\n bkpt\n.align 2\n1: .word 0", 0x108},
        ResultCase{"tbb",
                   "movs r1, #1\n tbb [pc, r1]\n.byte 1, 3\n movs r0, #1\n bkpt\n"
                   " movs r0, #2\n bkpt",
                   2},
        ResultCase{"ldr literal", "ldr r0, 1f\n bkpt\n.align 2\n1: .word 0xCAFEF00D", 0xCAFEF00D},
        ResultCase{"push pop", "movs r4, #9\n push {r4, lr}\n movs r4, #0\n pop {r0, r1}\n bkpt",
                   9},
        // Lists of consecutive registers with LR or the PC move as one block of words: each
        // word must still land in its own register, in order.
        ResultCase{"pop of a run with pc returns",
                   "movs r4, #1\n movs r5, #2\n movs r6, #3\n bl 1f\n lsls r5, r5, #4\n"
                   " lsls r6, r6, #8\n orrs r0, r4, r5\n orrs r0, r6\n bkpt\n"
                   "1: push {r4, r5, r6, lr}\n movs r4, #0\n movs r5, #0\n movs r6, #0\n"
                   " pop {r4, r5, r6, pc}",
                   0x321},
        ResultCase{"stmdb and ldmia of a run with lr",
                   "ldr r1, =0x20000100\n movs r2, #5\n movs r3, #7\n mov lr, #9\n"
                   " stmdb r1!, {r2, r3, lr}\n movs r2, #0\n movs r3, #0\n mov lr, #0\n ldmia r1!, "
                   "{r2, r3, lr}\n ldr r4, =0x20000100\n"
                   " subs r0, r1, r4\n lsls r2, r2, #4\n lsls r3, r3, #8\n lsl lr, lr, #12\n"
                   " add r0, r2\n add r0, r3\n add r0, lr\n bkpt\n.ltorg",
                   0x9750},
        ResultCase{"stm and ldmdb of a run",
                   "ldr r1, =0x20000100\n movs r2, #5\n movs r3, #7\n movs r4, #11\n"
                   " stm r1, {r2, r3, r4}\n adds r1, #12\n ldmdb r1, {r5, r6, r7}\n"
                   " lsls r6, r6, #4\n lsls r7, r7, #8\n orrs r0, r5, r6\n orrs r0, r7\n"
                   " bkpt\n.ltorg",
                   0xB75},
        ResultCase{"ldm of a run from flash",
                   "adr r1, 1f\n ldm r1, {r2, r3}\n subs r0, r3, r2\n"
                   " bkpt\n.align 2\n1: .word 3, 10",
                   7},
        ResultCase{"ldrsh post-indexed writes back",
                   "ldr r1, =0x20000010\n movw r2, #0x8001\n strh r2, [r1]\n"
                   " ldrsh r0, [r1], #2\n sub r0, r0, r1\n bkpt\n.ltorg",
                   0xFFFF8001 - 0x20000012},
        ResultCase{"strd ldrd",
                   "ldr r4, =0x20000100\n movs r2, #3\n movs r3, #4\n"
                   " strd r2, r3, [r4, #8]!\n ldrd r0, r1, [r4]\n add r0, r1\n"
                   " bkpt\n.ltorg",
                   7},
        ResultCase{"strd post-indexed down, ldrd negative offset",
                   "ldr r4, =0x20000100\n movs r2, #3\n movs r3, #10\n"
                   " strd r2, r3, [r4], #-8\n ldrd r0, r1, [r4, #-8]\n ldrd r5, r6, [r4, #8]\n"
                   " subs r0, r6, r5\n subs r0, r0, r4\n bkpt\n.ltorg",
                   7u - 0x200000F8u},
        ResultCase{"ldrd literal",
                   "ldrd r1, r2, 1f\n subs r0, r2, r1\n bkpt\n.align 2\n"
                   "1: .word 3, 10",
                   7},
        ResultCase{"ldrex strex",
                   "ldr r1, =0x20000100\n ldrex r2, [r1]\n strex r0, r2, [r1]\n"
                   " bkpt\n.ltorg",
                   0},
        ResultCase{"strex without ldrex fails",
                   "ldr r1, =0x20000100\n clrex\n"
                   " strex r0, r2, [r1]\n bkpt\n.ltorg",
                   1},
        ResultCase{"cmp sbcs bcs compares 64-bit values",
                   "movs r4, #5\n movs r2, #3\n movs r5, #0\n movs r3, #0\n"
                   " cmp r4, r2\n sbcs.w r0, r5, r3\n bcs 1f\n movs r0, #9\n bkpt\n"
                   "1: adds r0, #2\n bkpt",
                   2, Flags{false, false, false, false}},
        ResultCase{"it block",
                   "movs r1, #1\n cmp r1, #1\n ite eq\n moveq r0, #5\n movne r0, #6\n"
                   " bkpt",
                   5},
        ResultCase{"flag setting 16-bit in it does not set flags",
                   "movs r1, #0\n cmp r1, #0\n it eq\n addeq r0, r1, #1\n bkpt", 1,
                   Flags{false, true, true, false}},
        // A MOV to SP clears SP[1:0], also when a pair of moves follows it.
        ResultCase{"mov to sp keeps it aligned before a pair",
                   "ldr r1, =0x20000403\n mov sp, r1\n mov r2, r1\n mov r3, r1\n"
                   " mov r0, sp\n bkpt\n.ltorg",
                   0x20000400}),
    [](const auto& info) { return velmor::test::case_name(info.param.description); });

}  // namespace
}  // namespace velmor::cpu::testing
