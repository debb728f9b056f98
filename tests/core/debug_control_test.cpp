// What a debugger and a board need of the machine: breakpoints, watchpoints, stop requests,
// resets, and instruction length.
#include <thread>

#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, BreakpointStopsBeforeTheInstructionAndResumesPastIt) {
  call_function(machine, "enable_irq", {0});
  machine.set_reg(15, address_of("serve_forever"));
  machine.add_breakpoint(address_of("wait_loop"));
  ASSERT_EQ(machine.run_until(10'000), StopReason::Breakpoint);
  EXPECT_EQ(machine.reg(15), address_of("wait_loop"));
  std::uint64_t count = machine.instructions();
  // Resuming executes the instruction under the breakpoint, then meets it again next round.
  ASSERT_EQ(machine.run_until(10'000), StopReason::Breakpoint);
  EXPECT_EQ(machine.instructions(), count + 3);
  machine.remove_breakpoint(address_of("wait_loop"));
  EXPECT_EQ(machine.run_until(10'000), StopReason::Deadline);
}

TEST_F(ProbeTest, BkptInstructionHaltsOnItForADebugger) {
  const std::uint16_t code[] = {0x2001 /* movs r0, #1 */, 0xBE00 /* bkpt 0 */, 0x4770};
  machine.write_memory(0x20001800, code, sizeof code);
  machine.set_reg(15, 0x20001800);
  machine.set_halting_debug(true);
  EXPECT_EQ(machine.run_instructions(100), StopReason::Breakpoint);
  EXPECT_EQ(machine.reg(15), 0x20001802u);
  EXPECT_EQ(machine.reg(0), 1u);
}

// With no debugger to halt for, BKPT escalates to HardFault with HFSR.DEBUGEVT.
TEST_F(ProbeTest, BkptWithoutADebuggerIsAHardFault) {
  const std::uint16_t code[] = {0x2001 /* movs r0, #1 */, 0xBE00 /* bkpt 0 */, 0x4770};
  machine.write_memory(0x20001800, code, sizeof code);
  machine.set_reg(15, 0x20001800);
  EXPECT_EQ(machine.run_instructions(100), StopReason::Locked);
  auto lock = machine.lockup();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->handler, "HardFault_Handler");
  EXPECT_NE(lock->cause.find("BKPT at pc 0x20001802"), std::string::npos) << lock->cause;
  std::uint32_t hfsr = 0, stacked_pc = 0;
  machine.read_memory(0xE000ED2C, &hfsr, 4);
  EXPECT_EQ(hfsr, 1u << 31);
  machine.read_memory(machine.reg(13) + 24, &stacked_pc, 4);
  EXPECT_EQ(stacked_pc, 0x20001802u) << "the frame returns to the BKPT";
}

TEST_F(ProbeTest, WriteWatchpointStopsAfterTheStoreInTheHandler) {
  call_function(machine, "enable_irq", {0});
  machine.set_reg(15, address_of("serve_forever"));
  probe.raise_at(machine.now() + 200, 0);
  std::uint32_t flag = address_of("flag");
  machine.add_watchpoint(flag, 4, WatchKind::Write);
  // First the thread clears the flag, then the handler sets it.
  ASSERT_EQ(machine.run_until(10'000), StopReason::Watchpoint);
  EXPECT_EQ(machine.reg(16) & 0x1FF, 0u);
  ASSERT_EQ(machine.run_until(10'000), StopReason::Watchpoint);
  auto hit = machine.watch_hit();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->address, flag);
  EXPECT_EQ(machine.reg(16) & 0x1FF, 16u) << "in the IRQ 0 handler";
  EXPECT_EQ(global("flag"), 1u) << "the store has happened";
  EXPECT_EQ(machine.reg(15), hit->pc + 2) << "stopped right after the store";
  machine.remove_watchpoint(flag, 4, WatchKind::Write);
}

// A watched byte is hit by every access that covers it, not only by one that starts there.
TEST_F(ProbeTest, WatchpointCatchesAWiderAccessThatCoversTheWatchedByte) {
  call_function(machine, "enable_irq", {0});
  machine.set_reg(15, address_of("serve_forever"));
  const std::uint32_t flag = address_of("flag");
  // The wait loop reads only byte 0 of flag: a read watch on byte 1 stays silent.
  machine.add_watchpoint(flag + 1, 1, WatchKind::Read);
  EXPECT_EQ(machine.run_until(machine.now() + 2'000), StopReason::Deadline);
  machine.remove_watchpoint(flag + 1, 1, WatchKind::Read);
  // The handler's word store sets it.
  machine.add_watchpoint(flag + 2, 1, WatchKind::Write);
  probe.raise_at(machine.now() + 100, 0);
  ASSERT_EQ(machine.run_until(machine.now() + 10'000), StopReason::Watchpoint);
  EXPECT_EQ(machine.reg(16) & 0x1FF, 16u) << "in the IRQ 0 handler";
  EXPECT_EQ(global("flag"), 1u);
  ASSERT_TRUE(machine.watch_hit());
  EXPECT_EQ(machine.watch_hit()->address, flag + 2) << "the watched byte, as a debugger knows it";
  machine.remove_watchpoint(flag + 2, 1, WatchKind::Write);
}

TEST_F(ProbeTest, RequestStopFromAnotherThreadEndsARun) {
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    machine.request_stop();
  });
  machine.set_fast_forward(false);
  EXPECT_EQ(machine.run_until(UINT64_MAX), StopReason::Requested);
  stopper.join();
}

TEST_F(ProbeTest, RequestedResetRestartsFromTheVectorTableAtTheNextBoundary) {
  int listened = 0;
  machine.on_reset([&](ResetCause cause) {
    EXPECT_EQ(cause, ResetCause::Watchdog);
    ++listened;
  });
  probe.set(0x8, 0xAAAA);
  machine.scheduler().schedule_in(100, [&] { machine.request_reset(ResetCause::Watchdog); });
  machine.set_reg(15, address_of("compute"));
  machine.set_reg(0, 1'000'000);
  machine.run_until(machine.now() + 100);
  EXPECT_EQ(machine.reg(15), address_of("Reset_Handler"));
  EXPECT_EQ(machine.reg(13), 0x20001000u);
  EXPECT_EQ(machine.reset_count(), 2u);
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(probe.value(0x8), 0x1234u) << "devices back to their reset values";
}

TEST_F(ProbeTest, SlowerCoreClockStretchesEveryInstruction) {
  Tick before = machine.now();
  call_function(machine, "compute", {50});
  Tick one = machine.now() - before;
  machine.set_ticks_per_instruction(4);
  before = machine.now();
  call_function(machine, "compute", {50});
  EXPECT_EQ(machine.now() - before, 4 * one);
}

TEST_F(ProbeTest, SvcWithDefaultHandlerIsReportedAsLockup) {
  // No SVC in the probe functions: execute one from SRAM.
  const std::uint16_t code[] = {0xDF00 /* svc 0 */, 0x4770 /* bx lr */};
  machine.write_memory(0x20001800, code, sizeof code);
  machine.set_reg(14, kReturnSentinel | 1);
  machine.set_call_return(kReturnSentinel);
  machine.set_reg(15, 0x20001800);
  EXPECT_EQ(machine.run_instructions(1'000), StopReason::Locked);
  EXPECT_EQ(machine.lockup()->handler, "SVC_Handler");
  EXPECT_NE(machine.lockup()->cause.find("SVCall has no handler"), std::string::npos);
}

}  // namespace
}  // namespace velmor::testing
