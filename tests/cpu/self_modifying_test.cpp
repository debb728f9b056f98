// Code in SRAM that stores into itself: the instructions after the store are the new ones,
// in the running block too, and a debugger's write is seen through invalidate().
#include "cpu_fixture.hpp"

namespace velmor::cpu::testing {
namespace {

class SelfModifyingTest : public CpuTest {};

constexpr std::uint32_t kCode = kSram + 0x400;

TEST_F(SelfModifyingTest, StoreIntoTheRunningBlockChangesTheNextInstruction) {
  // The STRH overwrites the MOVS right after it with `movs r2, #42`.
  load("ldr r1, =0x222A\n adr r0, 1f\n strh r1, [r0]\n1: movs r2, #1\n bkpt\n.ltorg", kCode);
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(2), 42u);
  EXPECT_EQ(exit.executed, 5u);
}

TEST_F(SelfModifyingTest, StoreIntoAnotherDecodedBlock) {
  load(
      "bl 2f\n ldr r1, =0x2063\n adr r0, 1f\n strh r1, [r0]\n bl 2f\n bkpt\n.ltorg\n"
      ".align 2\n"
      "2: movs r3, #1\n"
      "1: nop\n bx lr",
      kCode);
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 0x63u) << "the second call ran `movs r0, #0x63` in place of the nop";
}

// The same call made twice, then its target rewritten, round after round: the call's link names
// the block its first call found, which the store drops, far more often than dropped blocks are
// kept for links.
TEST_F(SelfModifyingTest, CallsIntoCodeRewrittenEachRoundRunTheNewCode) {
  load(
      "movs r5, #0\n movs r6, #100\n adr r4, 2f\n"
      "1: movs r7, #2\n"
      "3: bl 2f\n add r5, r0\n subs r7, #1\n bne 3b\n"
      " orr r1, r6, #0x2000\n strh r1, [r4]\n subs r6, #1\n bne 1b\n bkpt\n"
      ".align 7\n .space 128\n"  // a page apart: the store drops the called block only
      "2: movs r0, #0\n bx lr",
      kCode);
  ASSERT_EQ(run(10000).kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(5), 2 * (5050u - 1)) << "both calls of a round return the number the round "
                                        "before wrote, 100 down to 2, after 0 in the first";
}

// A budget that ends inside a block runs a kept copy of its first part; changed code is never
// run from an old copy, however often the code changes (and its blocks' storage is reused).
TEST_F(SelfModifyingTest, PartOfABlockCutByTheBudgetRunsTheNewCode) {
  load("movs r0, #1\n movs r1, #2\n movs r2, #3\n bkpt", kCode);
  for (unsigned round = 1; round <= 100; ++round) {
    sram[kCode - kSram + 2] = static_cast<std::uint8_t>(round);  // movs r1, #round
    cpu.invalidate(kCode + 2, 2);
    reg(15) = kCode;
    ASSERT_EQ(run(2).kind, ExitKind::Budget);
    ASSERT_EQ(reg(1), round);
  }
}

TEST_F(SelfModifyingTest, StoreMultipleIntoCodeIsSeen) {
  load("ldr r4, =0x20032001\n adr r0, 1f\n stm r0!, {r4}\n1: nop\n nop\n bkpt\n.ltorg", kCode);
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 3u) << "both nops were replaced: movs r0, #1 then movs r0, #3";
}

TEST_F(SelfModifyingTest, InvalidateDropsCodeChangedFromOutside) {
  load("movs r0, #1\n bkpt", kCode);
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  sram[kCode - kSram] = 7;  // movs r0, #7, written by a debugger
  cpu.invalidate(kCode, 2);
  reg(15) = kCode;
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 7u);
}

TEST_F(SelfModifyingTest, ExceptionStackingOverCodeDropsIt) {
  load("movs r0, #1\n bkpt", kCode);
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  ASSERT_TRUE(cpu.write32(kCode, 0xBE002009));  // movs r0, #9; bkpt
  reg(15) = kCode;
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 9u);
}

// A frame of words stored at once drops the code on either of the two pages it spans.
TEST_F(SelfModifyingTest, WordsStoredOverCodeDropItOnEveryPageTheySpan) {
  const std::uint32_t frame = kCode + 0x70;  // 0x70-0x8F: across the page boundary at 0x80
  for (const std::uint32_t code : {frame, frame + 0x10}) {
    SCOPED_TRACE(code);
    load("movs r0, #1\n bkpt", code);
    ASSERT_EQ(run().kind, ExitKind::Bkpt);
    ASSERT_EQ(reg(0), 1u);
    const std::uint32_t words[8] = {0xBE002009, 0xBE002009, 0xBE002009, 0xBE002009,
                                    0xBE002009, 0xBE002009, 0xBE002009, 0xBE002009};
    ASSERT_TRUE(cpu.write_words(frame, words));  // movs r0, #9; bkpt
    reg(15) = code;
    ASSERT_EQ(run().kind, ExitKind::Bkpt);
    EXPECT_EQ(reg(0), 9u);
  }
}

}  // namespace
}  // namespace velmor::cpu::testing
