// IT blocks: each instruction checks its own rules inside one, a fault or a stop inside one
// keeps ITSTATE, and a run that starts inside one (after a stop) goes on with its conditions.
#include "cpu_fixture.hpp"

namespace velmor::cpu::testing {
namespace {

class ItBlockTest : public CpuTest {};

TEST_F(ItBlockTest, FaultInsideAnItBlockKeepsItsState) {
  // ITTE EQ with Z set: the LDRD (second) is unaligned.
  load(
      "movs r0, #0\n cmp r0, #0\n itte eq\n moveq r2, #1\n ldrdeq r4, r5, [r1]\n"
      " movne r2, #3\n bkpt");
  reg(1) = 0x20000002;
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.kind, FaultKind::Unaligned);
  EXPECT_EQ(exit.fault.pc, 0x108u);
  EXPECT_EQ(exit.executed, 4u);
  EXPECT_EQ(reg(2), 1u);
  // ITSTATE of the LDRD: EQ with one more instruction (NE) to come.
  EXPECT_EQ(cpu.regs().itstate >> 4, 0u);
  EXPECT_EQ(it_position(cpu.regs().itstate), ItPosition::Inside);
  EXPECT_NE(cpu.regs().xpsr() & 0x0600FC00u, 0u) << "stacked xPSR would carry the IT bits";
}

TEST_F(ItBlockTest, ConditionFailedInstructionsDoNotFaultAndCount) {
  load("movs r0, #1\n cmp r0, #0\n itt eq\n ldrdeq r4, r5, [r1]\n udiveq r0, r0, r3\n bkpt");
  reg(1) = 0x20000002;
  cpu.set_config(CoreConfig{true, true});
  const Exit exit = run();
  EXPECT_EQ(exit.kind, ExitKind::Bkpt);
  EXPECT_EQ(exit.executed, 6u);
  EXPECT_EQ(cpu.regs().itstate, 0);
}

TEST_F(ItBlockTest, DivideTrapInsideAnItBlock) {
  load("movs r0, #0\n cmp r0, #0\n it eq\n udiveq r0, r0, r3\n bkpt");
  cpu.set_config(CoreConfig{false, true});
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.kind, FaultKind::DivideByZero);
  EXPECT_EQ(it_position(cpu.regs().itstate), ItPosition::Last);
}

TEST_F(ItBlockTest, ResumesInsideAnItBlockAfterEveryBudget) {
  const char* source =
      "movs r0, #0\n movs r1, #5\n cmp r1, #5\n"
      " itete eq\n addeq r0, #1\n addne r0, #10\n addeq r0, #100\n addne r0, #1000\n"
      " adds r0, #0\n bkpt";
  for (std::uint64_t step = 1; step <= 4; ++step) {
    load(source);
    cpu.regs().itstate = 0;
    Exit exit;
    do exit = run(step);
    while (exit.kind == ExitKind::Budget);
    ASSERT_EQ(exit.kind, ExitKind::Bkpt) << step;
    EXPECT_EQ(reg(0), 101u) << step;
    EXPECT_FALSE(cpu.regs().z) << "ADDS after the block sets the flags again";
  }
}

TEST_F(ItBlockTest, BreakpointInsideAnItBlock) {
  load("movs r1, #5\n cmp r1, #5\n ite eq\n moveq r0, #1\n movne r0, #2\n bkpt");
  cpu.set_breakpoints({0x108});
  Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Breakpoint);
  EXPECT_EQ(reg(15), 0x108u);
  EXPECT_EQ(it_position(cpu.regs().itstate), ItPosition::Last);
  exit = run(1000, true);
  EXPECT_EQ(exit.kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 1u);
}

}  // namespace
}  // namespace velmor::cpu::testing
