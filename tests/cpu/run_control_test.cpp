// How a run ends: at its budget (lowered from inside a bus access too), at breakpoints (and
// resuming from one), at watchpoints, at a loop the machine asks to stop at.
#include "cpu_fixture.hpp"

namespace velmor::cpu::testing {
namespace {

// Loaded at 0x100, the loop body is the ADDS at 0x102, the CMP at 0x104 and the BNE at 0x106. A
// full run is 1 + 3 * 100 + 1 = 302 instructions, and the branch is taken 99 times. The counts and
// addresses in the tests below follow from this layout.
constexpr const char* kCountingLoop =
    "movs r0, #0\n"
    "1: adds r0, #1\n"
    " cmp r0, #100\n"
    " bne 1b\n"
    " bkpt";

class RunControlTest : public CpuTest {};

TEST_F(RunControlTest, EndsExactlyAtTheBudgetInsideABlock) {
  load(kCountingLoop);
  for (const std::uint64_t budget : {1u, 2u, 5u, 7u}) {
    // Starting over at the MOVS also clears r0, so each budget is measured from the same state.
    reg(15) = 0x100;
    const Exit exit = run(budget);
    EXPECT_EQ(exit.kind, ExitKind::Budget);
    EXPECT_EQ(exit.executed, budget);
    // One instruction, then three per round of the loop.
    const std::uint64_t in_loop = budget - 1;
    // The ADDS comes first in a round, so a round that has begun already counts, hence the
    // rounding up. Budget 5 leaves 4 in the loop: (4 + 2) / 3 = 2 additions, and the next
    // instruction is 0x102 + (4 % 3) * 2 = 0x104.
    EXPECT_EQ(reg(0), (in_loop + 2) / 3) << budget;
    EXPECT_EQ(reg(15), 0x102 + (in_loop % 3) * 2) << budget;
  }
}

TEST_F(RunControlTest, BudgetsAddUpToOneRun) {
  load(kCountingLoop);
  std::uint64_t total = 0;
  Exit exit;
  do {
    // 4 does not divide the 3-instruction round, so the runs end at different places in the loop.
    // After 75 full budgets the last run has only the final BNE and the BKPT left.
    exit = run(4);
    total += exit.executed;
  } while (exit.kind == ExitKind::Budget);
  EXPECT_EQ(exit.kind, ExitKind::Bkpt);
  EXPECT_EQ(total, 1 + 300 + 1u);
  EXPECT_EQ(reg(0), 100u);
}

TEST_F(RunControlTest, LimitBudgetFromABusAccessEndsAfterThatInstruction) {
  load("movs r1, #1\n ldr r0, [r2]\n movs r1, #2\n movs r1, #3\n bkpt");
  reg(2) = kDevice;
  // The limit counts from the start of the run and is already passed here. The LDR still completes
  // and is counted, and the MOVS after it does not run.
  bus.on_access = [&] { cpu.limit_budget(0); };
  const Exit exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Budget);
  EXPECT_EQ(exit.executed, 2u);
  EXPECT_EQ(reg(15), 0x104u);
  ASSERT_EQ(bus.accesses.size(), 1u);
  EXPECT_EQ(bus.accesses[0].executed, 1u) << "the access is made by instruction 1 (from 0)";
  EXPECT_EQ(bus.accesses[0].pc, 0x102u);
  EXPECT_EQ(cpu.current_pc(), 0x102u) << "the last instruction the run executed";
}

TEST_F(RunControlTest, LimitBudgetLaterInTheBlockStillRunsToIt) {
  load("ldr r0, [r2]\n movs r1, #1\n movs r1, #2\n movs r1, #3\n bkpt");
  reg(2) = kDevice;
  // The limit is a total for the run, not an allowance from the access on: the LDR is the first of
  // the 3, so two of the MOVS follow it.
  bus.on_access = [&] { cpu.limit_budget(3); };
  const Exit exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Budget);
  EXPECT_EQ(exit.executed, 3u);
  EXPECT_EQ(reg(1), 2u);
}

TEST_F(RunControlTest, StopsAtABreakpointAndResumesPastIt) {
  load(kCountingLoop);
  cpu.set_breakpoints({0x104});  // the cmp inside the loop
  Exit exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Breakpoint);
  EXPECT_EQ(exit.executed, 2u);
  EXPECT_EQ(reg(15), 0x104u);
  EXPECT_EQ(run().kind, ExitKind::Breakpoint) << "without resume it stays";
  // Resuming skips the breakpoint only for the instruction the run starts on. CMP, BNE and ADDS
  // run, 3 in all, and the next round stops at 0x104 again.
  exit = run(1000, true);
  EXPECT_EQ(exit.kind, ExitKind::Breakpoint);
  EXPECT_EQ(exit.executed, 3u);
  EXPECT_EQ(reg(0), 2u);
  cpu.set_breakpoints({});
  EXPECT_EQ(run().kind, ExitKind::Bkpt);
}

TEST_F(RunControlTest, WatchpointEndsTheRunAfterTheAccess) {
  load("movs r0, #7\n str r0, [r1]\n str r0, [r1, #4]\n ldr r3, [r1, #8]\n bkpt");
  reg(1) = kSram + 0x40;
  // The first watch is for writes to 0x46-0x49, the second for reads of 0x48. The store to
  // 0x40-0x43 misses both, and the one to 0x44-0x47 overlaps the first. The load from 0x48 also
  // overlaps the first, but only the second watches reads.
  cpu.set_watchpoints({Watch{kSram + 0x46, 4, false, true}, Watch{kSram + 0x48, 1, true, false}});
  Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Watchpoint);
  EXPECT_EQ(exit.executed, 3u);
  EXPECT_EQ(exit.watch.address, kSram + 0x46);
  EXPECT_TRUE(exit.watch.write);
  EXPECT_EQ(exit.watch.pc, 0x104u);
  EXPECT_EQ(sram_word(kSram + 0x44), 7u) << "the store was made";
  EXPECT_EQ(reg(15), 0x106u);
  // No resume is needed: the stop came after the store, so r[15] is already on the load.
  exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Watchpoint);
  EXPECT_FALSE(exit.watch.write);
  EXPECT_EQ(exit.watch.pc, 0x106u);
  cpu.set_watchpoints({});
  EXPECT_EQ(run().kind, ExitKind::Bkpt);
}

TEST_F(RunControlTest, LoopHeadStopsBeforeTheTargetOfAShortBackwardBranch) {
  load(kCountingLoop);
  bus.stop_at_loops = true;
  const Exit exit = run();
  // The taken BNE is counted, giving 4, and r[15] is already at its target, whose ADDS has not
  // run.
  EXPECT_EQ(exit.kind, ExitKind::LoopHead);
  EXPECT_EQ(exit.executed, 4u);
  EXPECT_EQ(reg(15), 0x102u);
}

TEST_F(RunControlTest, LimitBudgetFromTheLoopQuestionEndsAfterTheBranch) {
  load(kCountingLoop);
  bus.on_loop = [&] { cpu.limit_budget(0); };
  const Exit exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Budget);
  EXPECT_EQ(exit.executed, 4u);
  EXPECT_EQ(reg(15), 0x102u);
}

// The loop closes 99 times. Each answer lets the core take 4 rounds unasked, and the next
// question says how many it took: every round is accounted for, once.
TEST_F(RunControlTest, QuietRoundsAreTakenUnaskedAndReportedAtTheNextQuestion) {
  load(kCountingLoop);
  bus.quiet_rounds = 4;
  int asked = 0;
  bus.on_loop = [&] { ++asked; };
  EXPECT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 100u);
  EXPECT_EQ(asked, 20);  // rounds 1, 6, 11, ..., 96
  // The 99 closings are 20 asked about, 76 quiet ones reported by the 19 later questions, and the
  // 3 after round 96 that no question follows.
  EXPECT_EQ(bus.quiet_rounds_taken, 4u * 19);  // the last 3 quiet rounds are not asked about yet
}

TEST_F(RunControlTest, SvcWfiAndBkptReportWhereTheyLeaveThePc) {
  load("svc #12\n wfi\n bkpt #5");
  Exit exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Svc);
  EXPECT_EQ(exit.value, 12u);
  EXPECT_EQ(exit.executed, 1u);
  EXPECT_EQ(reg(15), 0x102u);
  exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Wfi);
  EXPECT_EQ(reg(15), 0x104u);
  exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Bkpt);
  EXPECT_EQ(exit.value, 5u);
  EXPECT_EQ(exit.executed, 1u);
  // SVC and WFI leave r[15] after themselves, so the next run goes on. BKPT leaves it on itself,
  // though it is counted as executed.
  EXPECT_EQ(reg(15), 0x104u);
}

}  // namespace
}  // namespace velmor::cpu::testing
