// Each kind of fault: the instruction that raised it is not counted, r[15] holds it, and the
// fault names the address.
#include "../case_name.hpp"
#include "cpu_fixture.hpp"

namespace velmor::cpu::testing {
namespace {

// One row of the table. The test checks each field after the run, so a row whose fault carries no
// address of its own, such as udf or the divide, still has to give 0 there.
struct FaultCase {
  const char* description;
  const char* source;  // r1 = 0x20000002 (unaligned), r2 = 0x60000000 (nothing there) on entry
  FaultKind kind;
  std::uint32_t address;
  // For a fetch fault this is the target that could not be fetched, not the branch that led there:
  // `bx r2` with r2 = 0x60000001 gives 0x60000000.
  std::uint32_t faulting_pc;  // the first instruction is at 0x100
  // A branch to a bad target has itself completed, so it is counted: `adds r2, #1` and `bx r2`
  // make 2 before the fetch fails.
  std::uint64_t executed;     // before the fault
  CoreConfig config = {};
};

// The first flag turns on the trap for unaligned accesses, the second the trap for division by
// zero.
constexpr CoreConfig kTraps{true, true};

class FaultTest : public CpuTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, StopsBeforeTheInstructionWithItsFault) {
  const FaultCase& c = GetParam();
  load(c.source);
  // The configuration has to be in place before the run, since the rows with a trap expect a fault
  // from accesses that otherwise succeed.
  cpu.set_config(c.config);
  reg(1) = 0x20000002;
  reg(2) = 0x60000000;
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.kind, c.kind);
  EXPECT_EQ(exit.fault.address, c.address);
  EXPECT_EQ(exit.fault.pc, c.faulting_pc);
  EXPECT_EQ(reg(15), c.faulting_pc);
  EXPECT_EQ(exit.executed, c.executed);
}

// LDRD, LDM and LDREX fault on an unaligned address with the default config, while LDR, LDRH and
// TBH need the trap. In the literal row the LDRH is at 0x102, so its PC reads as 0x106, is aligned
// down to 0x104, and #1 gives 0x105. In the TBH row r1 becomes 0x20000003 and index 0 adds
// nothing. Branch targets lose bit 0, the Thumb bit, before the fetch: 0xFFFFFFF9 is fetched from
// 0xFFFFFFF8.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FaultTest,
    ::testing::Values(
        FaultCase{"read where nothing answers", "ldr r0, [r2]", FaultKind::BusRead, 0x60000000,
                  0x100, 0},
        FaultCase{"store to flash", "movs r0, #0\n str r0, [r0]", FaultKind::BusWrite, 0, 0x102, 1},
        FaultCase{"fetch where nothing is", "adds r2, #1\n bx r2", FaultKind::FetchBus, 0x60000000,
                  0x60000000, 2},
        FaultCase{"fetch from the peripheral region", "ldr r0, =0x40000001\n bx r0\n.ltorg",
                  FaultKind::FetchNoExecute, 0x40000000, 0x40000000, 2},
        FaultCase{"fetch from the system region in thread mode",
                  "ldr r0, =0xFFFFFFF9\n bx r0\n.ltorg", FaultKind::FetchNoExecute, 0xFFFFFFF8,
                  0xFFFFFFF8, 2},
        FaultCase{"ldrd unaligned", "ldrd r4, r5, [r1]", FaultKind::Unaligned, 0x20000002, 0x100,
                  0},
        FaultCase{"ldm unaligned", "ldm r1, {r4, r5}", FaultKind::Unaligned, 0x20000002, 0x100, 0},
        FaultCase{"ldrex unaligned", "ldrex r4, [r1]", FaultKind::Unaligned, 0x20000002, 0x100, 0},
        FaultCase{"ldr unaligned with the trap", "ldr r4, [r1]", FaultKind::Unaligned, 0x20000002,
                  0x100, 0, kTraps},
        FaultCase{"ldr.w sp-relative unaligned with the trap", "mov sp, r1\n ldr.w r4, [sp, #1]",
                  FaultKind::Unaligned, 0x20000001, 0x102, 1, kTraps},
        FaultCase{"literal unaligned with the trap", "nop\n ldrh.w r4, [pc, #1]",
                  FaultKind::Unaligned, 0x105, 0x102, 1, kTraps},
        FaultCase{"tbh entry unaligned with the trap", "movs r0, #0\n adds r1, #1\n tbh [r1, r0]",
                  FaultKind::Unaligned, 0x20000003, 0x104, 2, CoreConfig{true, false}},
        FaultCase{"divide by zero with the trap", "movs r0, #0\n udiv r3, r3, r0",
                  FaultKind::DivideByZero, 0, 0x102, 1, kTraps},
        FaultCase{"udf", "udf #1", FaultKind::Undefined, 0, 0x100, 0},
        FaultCase{"unallocated encoding", ".inst.w 0xe8000000", FaultKind::Undefined, 0, 0x100, 0},
        FaultCase{"mrc p15", "mrc p15, 0, r0, c0, c0, 0", FaultKind::NoCoprocessor, 0, 0x100, 0},
        FaultCase{"vmov s0 r0", ".inst.w 0xee000a10", FaultKind::NoCoprocessor, 0, 0x100, 0},
        FaultCase{"thumb bit cleared by bx", "ldr r0, =0x20000100\n bx r0\n.ltorg",
                  FaultKind::InvalidState, 0x20000100, 0x20000100, 2},
        FaultCase{"thumb bit cleared by blx", "ldr r0, =0x20000100\n blx r0\n.ltorg",
                  FaultKind::InvalidState, 0x20000100, 0x20000100, 2}),
    [](const auto& info) { return velmor::test::case_name(info.param.description); });

TEST_F(FaultTest, UnalignedWordAccessWithoutTheTrapWorks) {
  load("ldr r0, [r1]\n str r0, [r1, #4]\n bkpt");
  // The word at 0x20000002 takes bytes 2 to 5 of SRAM, lowest first, so marking its two end bytes
  // gives 0x44000011 and shows that the access crosses the word boundary correctly.
  sram[2] = 0x11;
  sram[5] = 0x44;
  reg(1) = 0x20000002;
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  EXPECT_EQ(reg(0), 0x44000011u);
  EXPECT_EQ(sram_word(0x20000006), 0x44000011u);
}

// The trap is set and cleared between runs of the same decoded code, as the SCS does.
TEST_F(FaultTest, UnalignedTrapTakesEffectFromTheNextRun) {
  // Both accesses are unaligned, the LDRH at 0x20000001 and the STR at 0x20000005, so either can
  // show whether the trap is on.
  load("ldrh r0, [r1]\n str r0, [r1, #4]\n bkpt");
  reg(1) = 0x20000001;
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  cpu.set_config(kTraps);
  // BKPT leaves r[15] on itself, so without this the next run would only stop there again.
  reg(15) = 0x100;
  Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.address, 0x20000001u);
  // r[15] still holds 0x100 from the fault, so the next run repeats the same LDRH, now without the
  // trap, and reaches the BKPT.
  cpu.set_config({});
  ASSERT_EQ(run().kind, ExitKind::Bkpt);
  cpu.set_config(kTraps);
  // Starting at the STR skips the LDRH, which would fault first and hide whether the store is
  // checked too.
  reg(15) = 0x102;
  exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.kind, FaultKind::Unaligned);
  EXPECT_EQ(exit.fault.address, 0x20000005u);
}

// The first word can be read and the second cannot. Neither r3 nor the written-back base may
// change, so that the LDM can be run again from the start once the fault is handled.
TEST_F(FaultTest, FaultingLoadMultipleLeavesRegistersAndBase) {
  load("ldm r2!, {r3, r4}");
  reg(2) = kSram + kSramSize - 4;  // the second word is outside SRAM
  reg(3) = 33;
  const Exit exit = run();
  ASSERT_EQ(exit.kind, ExitKind::Fault);
  EXPECT_EQ(exit.fault.kind, FaultKind::BusRead);
  EXPECT_EQ(exit.fault.address, kSram + kSramSize);
  EXPECT_EQ(reg(2), kSram + kSramSize - 4);
  EXPECT_EQ(reg(3), 33u);
}

}  // namespace
}  // namespace velmor::cpu::testing
