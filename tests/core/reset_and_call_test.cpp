// Reset entry from the vector table and calling firmware functions under AAPCS.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

// Nothing has run when the body starts, so the registers show the reset state itself. The three
// instructions then store the boot marker and move the clock to 3, one tick each.
TEST_F(ProbeTest, ResetTakesStackPointerAndEntryFromTheVectorTable) {
  EXPECT_EQ(machine.reg(13), 0x20001000u);
  EXPECT_EQ(machine.reg(15), address_of("Reset_Handler"));
  EXPECT_EQ(machine.reg(16), 0x01000000u);  // Thumb, thread mode, no exception
  EXPECT_EQ(machine.run_instructions(3), StopReason::Deadline);
  EXPECT_EQ(global("boot_marker"), 0xB007u);
  EXPECT_EQ(machine.now(), 3u);
}

TEST_F(ProbeTest, CallReturnsResultAndRestoresCallerRegisters) {
  // The firmware's loop in C++: n = 1 gives (0 ^ 7) * 9 = 63, and n = 2 goes on with k = 10 to (63
  // ^ 10) * 9 = 477.
  auto expected = [](std::uint32_t n) {
    std::uint32_t sum = 0, k = 7;
    for (; n > 0; --n, k += 3) sum = (sum ^ k) * 9;
    return sum;
  };
  std::uint32_t pc = machine.reg(15);
  auto result = call_function(machine, "compute", {100});
  EXPECT_EQ(result.r0, expected(100));
  EXPECT_EQ(result.instructions, 2 + 5 * 100 + 2u);  // set-up, loop, exit
  EXPECT_EQ(machine.reg(15), pc);
}

// FAIL() returns from the test and throws nothing, so the catch below cannot swallow it.
TEST_F(ProbeTest, CallOfAMissingFunctionNamesIt) {
  try {
    call_function(machine, "NoSuchFunction");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchFunction"), std::string::npos);
  }
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

// The parameter is the raw 16-bit opcode, so each hint is a test of its own.
class HintTest : public ProbeTest, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(HintTest, ExecutesAsOneInstructionThatChangesNothing) {
  const std::uint16_t code[] = {GetParam(), 0x4770 /* bx lr */};
  machine.write_memory(0x20001800, code, sizeof code);
  // Bit 0 set in LR keeps the core in Thumb state on `bx lr`; the stop address and the PC are
  // given without it.
  machine.set_reg(14, kReturnSentinel | 1);
  machine.set_call_return(kReturnSentinel);
  machine.set_reg(15, 0x20001800);
  std::uint64_t before = machine.instructions();
  EXPECT_EQ(machine.run_instructions(100), StopReason::Returned);
  EXPECT_EQ(machine.instructions() - before, 2u);
}

INSTANTIATE_TEST_SUITE_P(Hints, HintTest,
                         ::testing::Values(0xBF00 /* NOP */, 0xBF10 /* YIELD */, 0xBF20 /* WFE */,
                                           0xBF40 /* SEV */));

// WFI sleeps until an interrupt is pending, even one PRIMASK holds off; it is taken once the
// mask is lowered.
TEST_F(ProbeTest, WfiWaitsForTheInterruptThatPrimaskHoldsOff) {
  call_function(machine, "enable_irq", {0});
  const std::uint16_t code[] = {0xB672 /* cpsid i */, 0xBF30 /* wfi */, 0xB662 /* cpsie i */,
                                0x4770 /* bx lr */};
  machine.write_memory(0x20001800, code, sizeof code);
  machine.set_reg(14, kReturnSentinel | 1);
  machine.set_call_return(kReturnSentinel);
  machine.set_reg(15, 0x20001800);
  // The interrupt comes 5,000 ticks on, while the run below may take 1,000 instructions at most,
  // so a core that spun instead of sleeping would fail.
  const Tick raised = machine.now() + 5'000;
  probe.raise_at(raised, 0);
  const std::uint64_t before = machine.instructions();
  EXPECT_EQ(machine.run_instructions(1'000), StopReason::Returned);
  EXPECT_GE(machine.now(), raised);
  EXPECT_EQ(global("irq_count"), 1u);
  EXPECT_LT(machine.instructions() - before, 100u) << "the core slept, it did not spin";
}

TEST_F(ProbeTest, WfiLoopIdlesUntilTheNextEvent) {
  // The branch at 0x20001802 holds -3 halfwords: 0x20001802 + 4 - 6 = 0x20001800, the wfi again.
  const std::uint16_t code[] = {0xBF30 /* wfi */, 0xE7FD /* b back to the wfi */};
  machine.write_memory(0x20001800, code, sizeof code);
  machine.set_reg(15, 0x20001800);
  EXPECT_EQ(machine.run_until(machine.now() + 1'000'000), StopReason::Deadline);
  EXPECT_GT(machine.idle_ticks(), 990'000u);
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, CodeWrittenByTheDebuggerRunsAsWritten) {
  // This first call runs the old code, so a decoded copy kept from it would give 63 again after
  // the write below.
  std::uint32_t before = call_function(machine, "compute", {1}).r0;
  EXPECT_EQ(before, 63u);                  // (0 ^ 7) * 9
  const std::uint16_t movs_r1_5 = 0x2105;  // was movs r1, #0
  ASSERT_TRUE(machine.write_memory(address_of("compute"), &movs_r1_5, 2));
  EXPECT_EQ(call_function(machine, "compute", {1}).r0, 18u);  // (5 ^ 7) * 9
  // Both rounds use the same address: the second would still return 1 if the first round's code
  // were kept. 0x2000 | value is `movs r0, #value`.
  for (std::uint16_t value : {1, 2}) {
    const std::uint16_t code[] = {static_cast<std::uint16_t>(0x2000 | value), 0x4770};
    machine.write_memory(0x20001800, code, sizeof code);
    machine.set_reg(14, kReturnSentinel | 1);
    machine.set_call_return(kReturnSentinel);
    machine.set_reg(15, 0x20001800);
    ASSERT_EQ(machine.run_instructions(10), StopReason::Returned);
    EXPECT_EQ(machine.reg(0), value);
  }
}

}  // namespace
}  // namespace velmor::testing
