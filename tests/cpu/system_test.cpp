// Modes and privilege: exception returns in Handler mode against plain branches in Thread
// mode, MSR/MRS/CPS by privilege and mode, and the privilege the bus sees.
#include "../case_name.hpp"
#include "cpu_fixture.hpp"

namespace velmor::cpu::testing {
namespace {

class SystemTest : public CpuTest {};

struct ReturnCase {
  const char* description;
  const char* source;  // lr = EXC_RETURN, the stack holds it at [sp]
  // Where the returning instruction is. The exit leaves r[15] there, since the value it loaded is
  // no address to go on from.
  std::uint32_t branch_pc;
};

class ExceptionReturnTest : public CpuTest, public ::testing::WithParamInterface<ReturnCase> {};

// The same value is put in lr and at the top of the stack, so one setup serves both the BX and the
// instructions that load the PC from memory.
TEST_P(ExceptionReturnTest, InHandlerModeExitsWithTheValue) {
  const ReturnCase& c = GetParam();
  load(c.source);
  enter_handler();
  reg(14) = 0xFFFFFFF9;
  reg(13) -= 4;
  ASSERT_TRUE(cpu.write32(reg(13), 0xFFFFFFF9));
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::ExceptionReturn);
  EXPECT_EQ(exit.value, 0xFFFFFFF9u);
  EXPECT_EQ(reg(15), c.branch_pc);
  // Every instruction before the branch is 2 bytes long, and the branch itself counts: at 0x102
  // this gives 2 / 2 + 1 = 2.
  EXPECT_EQ(exit.executed, (c.branch_pc - 0x100) / 2 + 1);
}

// The same value is an ordinary target in Thread mode. Bit 0 goes to the Thumb bit, and the fetch
// from 0xFFFFFFF8 faults because the system region is never executable.
TEST_P(ExceptionReturnTest, InThreadModeIsABranchThatFaultsOnFetch) {
  const ReturnCase& c = GetParam();
  load(c.source);
  reg(14) = 0xFFFFFFF9;
  reg(13) -= 4;
  ASSERT_TRUE(cpu.write32(reg(13), 0xFFFFFFF9));
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.kind, FaultKind::FetchNoExecute);
  EXPECT_EQ(exit.fault.address, 0xFFFFFFF8u);
}

// In the LDM row the SUB makes room for r0 below the prepared word, so that the PC is loaded from
// the word holding the return value.
INSTANTIATE_TEST_SUITE_P(
    Branches, ExceptionReturnTest,
    ::testing::Values(ReturnCase{"bx lr", "nop\n bx lr", 0x102},
                      ReturnCase{"pop pc", "pop {pc}", 0x100},
                      ReturnCase{"ldr pc", "ldr pc, [sp]", 0x100},
                      ReturnCase{"ldm pc", "sub sp, #4\n ldm sp, {r0, pc}", 0x102}),
    [](const auto& info) { return velmor::test::case_name(info.param.description); });

// A return the machine makes at once: the run goes on from the PC it set, in the same count,
// or ends there as if its budget were used up.
TEST_F(SystemTest, ExceptionReturnMadeByTheMachineGoesOnOrEndsTheRun) {
  for (const auto made : {SystemBus::Return::GoOn, SystemBus::Return::EndRun}) {
    load("nop\n bx lr\n movs r0, #1\n movs r0, #2\n bkpt");
    enter_handler();
    reg(14) = 0xFFFFFFF9;
    // The first pass leaves 2 here. The second has to show that neither MOVS ran.
    reg(0) = 0;
    std::uint32_t asked_at = 0;
    // Stands in for the machine: it leaves Handler mode and picks the PC itself, and the core has
    // to take both from the registers. Going on from 0x106 skips `movs r0, #1`, so NOP, BX, the
    // second MOVS and BKPT make 4. Ending the run leaves the count at 2 with the new PC kept.
    bus.on_return = [&](std::uint32_t value, std::uint32_t pc) {
      EXPECT_EQ(value, 0xFFFFFFF9u);
      EXPECT_EQ(cpu.executed(), 2u) << "the branch counted";
      asked_at = pc;
      cpu.regs().set_ipsr(0);
      reg(15) = 0x106;  // the second movs
      return made;
    };
    const Exit exit = run();
    EXPECT_EQ(asked_at, 0x102u);
    if (made == SystemBus::Return::GoOn) {
      EXPECT_EQ(exit.kind, ExitKind::Bkpt);
      EXPECT_EQ(exit.executed, 4u);
      EXPECT_EQ(reg(0), 2u);
    } else {
      EXPECT_EQ(exit.kind, ExitKind::Budget);
      EXPECT_EQ(exit.executed, 2u);
      EXPECT_EQ(reg(15), 0x106u);
      EXPECT_EQ(reg(0), 0u);
    }
  }
}

TEST_F(SystemTest, PopOfAnExceptionReturnWritesBackTheStack) {
  load("pop {pc}");
  enter_handler();
  const std::uint32_t sp = reg(13) -= 4;
  ASSERT_TRUE(cpu.write32(sp, 0xFFFFFFFD));
  ASSERT_EQ(run().kind, ExitKind::ExceptionReturn);
  // The exit must not cut the POP short: the stack pointer has to be past the popped word before
  // the machine handles the return.
  EXPECT_EQ(reg(13), sp + 4);
}

TEST_F(SystemTest, BranchToAnAddressWithBitZeroClearClearsTheThumbBit) {
  load("ldr r0, =0x20000100\n bx r0\n.ltorg");
  // The run ends in an InvalidState fault, which FaultTest checks. Here only the state left behind
  // matters.
  run();
  EXPECT_FALSE(cpu.regs().thumb);
  EXPECT_EQ(reg(15), 0x20000100u);
}

TEST_F(SystemTest, UnprivilegedWritesToSpecialRegistersAreIgnored) {
  load(
      "movs r0, #1\n msr primask, r0\n msr faultmask, r0\n movs r1, #0x40\n"
      " msr basepri, r1\n msr control, r0\n msr apsr_nzcvq, r1\n cpsid i\n mrs r2, msp\n"
      " mrs r3, control\n bkpt");
  // From here the writes to the masks and CPSID have no effect, and do not fault either, so the
  // run reaches the BKPT. CONTROL can still be read, while MSP reads as zero.
  make_unprivileged();
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  const Registers& r = cpu.regs();
  EXPECT_FALSE(r.primask);
  EXPECT_FALSE(r.faultmask);
  EXPECT_EQ(r.basepri, 0);
  EXPECT_EQ(reg(2), 0u) << "MSP reads as zero";
  EXPECT_EQ(reg(3), control::kUnprivileged);
  EXPECT_FALSE(r.q) << "APSR is written: 0x40 has no flag bit";
}

TEST_F(SystemTest, ApsrIsWritableUnprivileged) {
  // The top five bits are N, Z, C, V and Q, so this sets all of them at once.
  load("mov r0, #0xF8000000\n msr apsr_nzcvq, r0\n bkpt");
  make_unprivileged();
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(cpu.regs().apsr(), 0xF8000000u);
}

TEST_F(SystemTest, ControlSpselIsIgnoredInHandlerMode) {
  load("movs r0, #2\n msr control, r0\n mrs r1, control\n bkpt");
  // Handler mode always uses the main stack, so the write of bit 1, SPSEL, is dropped and CONTROL
  // reads back 0.
  enter_handler(11);
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(1), 0u);
}

TEST_F(SystemTest, ControlSpselSwitchesToTheProcessStackInThreadMode) {
  load("movs r0, #2\n msr control, r0\n mov r1, sp\n bkpt");
  // The banked slot holds whichever stack pointer is not in use, here the process one. Setting
  // SPSEL swaps it with r[13], so afterwards msp() has to find the old top of SRAM in the slot.
  cpu.regs().banked_sp = 0x20001000;
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(1), 0x20001000u);
  EXPECT_EQ(cpu.regs().msp(), kSram + kSramSize);
}

// A lower number masks more. 0x80 replaces 0, which masks nothing, 0xA0 is ignored as weaker, and
// 0x40 is taken as stronger. The final plain write of 0x5F comes out as 0x40 again, so it does not
// lower the mask and the run is not ended with Unmask.
TEST_F(SystemTest, BasepriMaxOnlyRaisesTheMask) {
  load(
      "movs r0, #0x80\n msr basepri_max, r0\n movs r0, #0xA0\n msr basepri_max, r0\n"
      " mrs r1, basepri\n movs r0, #0x40\n msr basepri_max, r0\n mrs r2, basepri\n"
      " movs r0, #0x5F\n msr basepri, r0\n mrs r3, basepri\n bkpt");
  ASSERT_EQ(run().kind, ExitKind::Bkpt) << "nothing lowered the mask";
  EXPECT_EQ(reg(1), 0x80u);
  EXPECT_EQ(reg(2), 0x40u);
  EXPECT_EQ(reg(3), 0x40u) << "only the implemented bits of 0x5F";
}

TEST_F(SystemTest, LoweringAMaskEndsTheRunAfterTheInstruction) {
  load("cpsid i\n movs r0, #0\n cpsie i\n movs r1, #1\n bkpt");
  Exit exit = run();
  // Setting PRIMASK does not end the run, clearing it does, before the MOVS at 0x106. That lets an
  // interrupt held back by the mask be taken at the right instruction.
  ASSERT_EQ(exit.kind, ExitKind::Unmask);
  EXPECT_EQ(exit.executed, 3u);
  EXPECT_EQ(reg(15), 0x106u);
  EXPECT_FALSE(cpu.regs().primask);
}

TEST_F(SystemTest, FaultmaskCannotBeSetInHardFault) {
  load("cpsid f\n bkpt");
  // Exception 3 is HardFault, whose priority of -1 is already the one FAULTMASK would give, so
  // CPSID f has no effect there.
  enter_handler(3);
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_FALSE(cpu.regs().faultmask);
}

struct PrivilegeCase {
  const char* description;
  const char* source;  // r1 = a device register
  bool unprivileged_thread;
  // What the bus has to be told. It can differ from the mode of the core: LDRT and STRBT are
  // unprivileged even in privileged code.
  bool privileged_access;
};

class PrivilegeTest : public CpuTest, public ::testing::WithParamInterface<PrivilegeCase> {};

TEST_P(PrivilegeTest, TheBusSeesThePrivilegeOfTheAccess) {
  const PrivilegeCase& c = GetParam();
  load(c.source);
  // An offset into the device leaves room below it for the PUSH row, which uses r1 as its stack
  // and stores at 0x0C.
  reg(1) = kDevice + 0x10;
  if (c.unprivileged_thread) make_unprivileged();
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  ASSERT_EQ(bus.accesses.size(), 1u);
  EXPECT_EQ(bus.accesses[0].privileged, c.privileged_access);
}

INSTANTIATE_TEST_SUITE_P(
    Accesses, PrivilegeTest,
    ::testing::Values(
        PrivilegeCase{"privileged ldr", "ldr r0, [r1]\n bkpt", false, true},
        PrivilegeCase{"unprivileged ldr", "ldr r0, [r1]\n bkpt", true, false},
        PrivilegeCase{"ldrt when privileged", "ldrt r0, [r1]\n bkpt", false, false},
        PrivilegeCase{"strbt when privileged", "strbt r0, [r1, #1]\n bkpt", false, false},
        PrivilegeCase{"unprivileged push", "mov sp, r1\n push {r0}\n bkpt", true, false}),
    [](const auto& info) { return velmor::test::case_name(info.param.description); });

// The LDR that follows shows that LDRT lowers the privilege of its own access only and leaves the
// core's as it was.
TEST_F(SystemTest, LdrtInHandlerModeIsUnprivileged) {
  load("ldrt r0, [r1]\n ldr r0, [r1]\n bkpt");
  enter_handler(11);
  reg(1) = kDevice;
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  ASSERT_EQ(bus.accesses.size(), 2u);
  EXPECT_FALSE(bus.accesses[0].privileged);
  EXPECT_TRUE(bus.accesses[1].privileged);
}

}  // namespace
}  // namespace velmor::cpu::testing
