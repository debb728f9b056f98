// Exception entry, return, tail-chaining and preemption, as the probe handlers record them.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

// Exception entry puts one of these in LR. Both select the main stack; the first returns to thread
// mode, the second to an interrupted handler.
constexpr std::uint32_t kExcReturnThread = 0xFFFFFFF9;
constexpr std::uint32_t kExcReturnHandler = 0xFFFFFFF1;

struct FrameCase {
  const char* function;
  bool misaligned;
};

class FrameTest : public ProbeTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, PushesEightWordsWithTheAlignmentRuleAndReturns) {
  call_function(machine, "enable_irq", {0});
  // The 60 ticks let the called function load its marker registers and reach the wait loop first;
  // the register and return address checks below depend on that.
  probe.raise_at(machine.now() + 60, 0);
  auto result = call_function(machine, GetParam().function);
  EXPECT_EQ(result.r0, 1u) << "the wait returned after one interrupt";

  std::uint32_t sp = global("wait_sp");
  ASSERT_EQ(sp % 8, GetParam().misaligned ? 4u : 0u);
  std::uint32_t frame = global("handler_sp");
  // Eight words take 32 bytes. An sp that is 4 modulo 8 costs one more padding word: from
  // 0x20000C04, subtracting 36 gives 0x20000BE0, a multiple of 8 again.
  EXPECT_EQ(frame, GetParam().misaligned ? sp - 36 : sp - 32);
  EXPECT_EQ(global("frame_copy", 0), address_of("flag"));  // r0
  EXPECT_EQ(global("frame_copy", 2), 0x22222222u);         // r2
  EXPECT_EQ(global("frame_copy", 3), 0x33333333u);         // r3
  EXPECT_EQ(global("frame_copy", 4), 0xCCCCCCCCu);         // r12
  // The frame holds r0 to r3, r12, lr, the return address and xPSR, in that order. The interrupt
  // may hit any instruction of the loop, so the address is checked as a range.
  std::uint32_t pc = global("frame_copy", 6);
  EXPECT_GE(pc, address_of("wait_loop"));
  EXPECT_LE(pc, address_of("wait_loop") + 4);
  std::uint32_t xpsr = global("frame_copy", 7);
  EXPECT_EQ(xpsr & 0x01000000, 0x01000000u) << "Thumb bit";
  // Bit 9 of the stacked xPSR records that a padding word was inserted, so that the return can
  // restore the original sp.
  EXPECT_EQ((xpsr >> 9) & 1, GetParam().misaligned ? 1u : 0u) << "stack realignment bit";
  EXPECT_EQ(xpsr & 0x1FF, 0u) << "interrupted thread mode";
  EXPECT_EQ(global("handler_lr"), kExcReturnThread);
  // External interrupts start at exception number 16, so IRQ 0 reads as 16 in IPSR.
  EXPECT_EQ(global("handler_ipsr"), 16u);
  EXPECT_EQ(machine.reg(16) & 0x1FF, 0u) << "back in thread mode";
}

INSTANTIATE_TEST_SUITE_P(Alignment, FrameTest,
                         ::testing::Values(FrameCase{"wait_aligned", false},
                                           FrameCase{"wait_misaligned", true}),
                         [](const auto& info) { return std::string(info.param.function); });

struct NestingCase {
  const char* name;
  std::uint8_t priority0, priority2;
  Tick irq2_delay;  // after IRQ 0
  std::vector<std::uint8_t> order;
  std::uint32_t irq2_exc_return;
};

class NestingTest : public ProbeTest, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(NestingTest, PriorityDecidesPreemptionOrTailChaining) {
  const auto& c = GetParam();
  for (int irq : {0, 2}) call_function(machine, "enable_irq", {std::uint32_t(irq)});
  // A lower value is the more urgent priority, so 0x20 can preempt a handler running at 0x40.
  call_function(machine, "set_priority", {0, c.priority0});
  call_function(machine, "set_priority", {2, c.priority2});
  Tick t = machine.now() + 60;
  probe.raise_at(t, 0);
  // A delay of 5 is meant to land while the IRQ 0 handler still runs; a delay of 0 makes both
  // pending at the same tick.
  probe.raise_at(t + c.irq2_delay, 2);
  EXPECT_EQ(call_function(machine, "wait_aligned").r0, 1u);
  std::uint8_t order[2];
  machine.read_memory(address_of("order_log"), order, 2);
  // The log shows when handlers reach their log write, not when they are entered: the preempting
  // case expects {2, 0} although IRQ 0 is raised 5 ticks earlier.
  EXPECT_EQ(std::vector<std::uint8_t>(order, order + 2), c.order);
  EXPECT_EQ(global("order_index"), 2u);
  EXPECT_EQ(global("handler_lr", 2), c.irq2_exc_return);
  if (c.irq2_exc_return == kExcReturnThread) {
    // Tail-chaining goes to the next handler without unstacking and restacking, so both handlers
    // see the same stack pointer.
    EXPECT_EQ(global("handler_sp", 2), global("handler_sp", 0)) << "tail-chained on one frame";
  } else {
    EXPECT_EQ(global("handler_sp", 2), global("handler_sp", 0) - 32) << "nested frame";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, NestingTest,
    ::testing::Values(
        NestingCase{"HigherPriorityPreempts", 0x40, 0x20, 5, {2, 0}, kExcReturnHandler},
        NestingCase{"EqualPriorityTailChains", 0x00, 0x00, 5, {0, 2}, kExcReturnThread},
        NestingCase{"LowerPriorityTailChains", 0x20, 0x40, 5, {0, 2}, kExcReturnThread},
        NestingCase{"SimultaneousTakesLowerNumberFirst", 0x00, 0x00, 0, {0, 2}, kExcReturnThread},
        NestingCase{
            "SimultaneousTakesHigherPriorityFirst", 0x40, 0x20, 0, {2, 0}, kExcReturnThread}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeTest, DisabledInterruptStaysPendingUntilEnabled) {
  probe.raise_at(machine.now() + 10, 1);
  call_function(machine, "compute", {20});
  EXPECT_EQ(global("irq_count", 1), 0u);
  std::uint32_t ispr = 0;
  machine.read_memory(0xE000E200, &ispr, 4);
  EXPECT_EQ(ispr, 1u << 1);
  // The interrupt is already pending, so it is taken inside this call, before the count is read.
  call_function(machine, "enable_irq", {1});
  EXPECT_EQ(global("irq_count", 1), 1u);
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, StepIsOneInstructionOrOneExceptionEntry) {
  call_function(machine, "enable_irq", {0});
  machine.set_reg(15, address_of("serve_forever"));
  probe.raise_at(machine.now() + 20, 0);
  // Twenty steps of one tick each bring the clock to the tick at which the line rises, so the next
  // step is the exception entry. An ordinary step reports Deadline.
  for (int k = 0; k < 20; ++k) ASSERT_EQ(machine.step(), StopReason::Deadline);
  std::uint32_t interrupted = machine.reg(15), sp = machine.reg(13);
  std::uint64_t count = machine.instructions();
  machine.step();
  EXPECT_EQ(machine.reg(15), address_of("Probe_IRQ0_Handler"));
  EXPECT_EQ(machine.instructions(), count) << "the entry executed no instruction";
  // The handler has returned once the exception number in xPSR is 0. The limit of 200 keeps a
  // handler that never returns from hanging the test.
  for (int k = 0; k < 200 && (machine.reg(16) & 0x1FF) != 0; ++k) machine.step();
  EXPECT_EQ(machine.reg(15), interrupted);
  EXPECT_EQ(machine.reg(13), sp);
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, InterruptOnTheProcessStackPushesThereAndRunsTheHandlerOnMain) {
  call_function(machine, "enable_irq", {0});
  std::uint32_t msp = machine.reg(13);
  probe.raise_at(machine.now() + 60, 0);
  EXPECT_EQ(call_function(machine, "wait_on_psp").r0, 1u);
  EXPECT_EQ(global("wait_sp"), 0x20000C00u);
  EXPECT_EQ(global("handler_lr"), 0xFFFFFFFDu) << "return to thread mode on the process stack";
  // The 8 bytes are what wait_on_psp pushed on the main stack before switching; the frame itself
  // takes no room there.
  EXPECT_EQ(global("handler_sp"), msp - 8) << "handler on the main stack, below the push";
  std::uint32_t frame[8];
  // The frame lies directly below the process stack pointer, from 0x20000BE0, with no padding
  // because 0x20000C00 is a multiple of 8.
  machine.read_memory(0x20000C00 - 32, frame, sizeof frame);
  EXPECT_EQ(frame[0], address_of("flag"));
  EXPECT_EQ(frame[2], 0x22222222u);
  EXPECT_GE(frame[6], address_of("wait_loop"));
  EXPECT_LE(frame[6], address_of("wait_loop") + 4);
  EXPECT_EQ(machine.reg(13), msp);
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

// An interrupt held off by PRIMASK or BASEPRI is taken right after the instruction that lets
// it in, not at the next event.
TEST_F(ProbeTest, PendingInterruptIsTakenRightAfterTheUnmaskingInstruction) {
  for (const char* function : {"unmask_cpsie", "unmask_primask", "unmask_basepri"}) {
    SCOPED_TRACE(function);
    machine.reset();
    call_function(machine, "enable_irq", {0});
    // BASEPRI masks only priorities whose value is at or above its own, and 0 turns it off, so an
    // interrupt at priority 0 could not be held back by it.
    call_function(machine, "set_priority", {0, 0x40});
    const std::uint32_t before = global("irq_count", 0);  // SRAM outlives the reset
    call_function(machine, function);
    EXPECT_EQ(global("irq_count", 0), before + 1);
    // The probe program has a label for each function's expected return address, such as
    // unmask_cpsie_unmasked. Taking the interrupt even one instruction late would stack a
    // different address.
    EXPECT_EQ(global("frame_copy", 6), address_of((std::string(function) + "_unmasked").c_str()))
        << "stacked return address";
  }
}

}  // namespace
}  // namespace velmor::testing
