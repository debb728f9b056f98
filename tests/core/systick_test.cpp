// SysTick: counting core cycles, COUNTFLAG, the reload, and the exception at the exact tick.
#include "harness/run.hpp"
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

constexpr std::uint32_t kCsr = 0xE000E010, kRvr = 0xE000E014, kCvr = 0xE000E018;
constexpr std::uint32_t kCalib = 0xE000E01C;
constexpr std::uint32_t kCountFlag = 1u << 16;

// The tests set and check registers through peek and poke from outside the core. call_function is
// used where the access has to come from code running on it.
class SysTickTest : public ProbeTest {
 protected:
  std::uint32_t peek(std::uint32_t address) {
    std::uint32_t value = 0;
    // A refused read only marks the test as failed. ASSERT_TRUE cannot be used here because it
    // needs a void function to return from.
    EXPECT_TRUE(machine.read_memory(address, &value, 4));
    return value;
  }
  void poke(std::uint32_t address, std::uint32_t value) {
    // On failure this leaves poke, not the test that called it.
    ASSERT_TRUE(machine.write_memory(address, &value, 4));
  }
};

TEST_F(SysTickTest, CountsCoreCyclesReloadsAndSetsCountflagOnTheStepToZero) {
  EXPECT_EQ(peek(kCsr), 0x4u) << "CLKSOURCE: the core clock";
  EXPECT_EQ(peek(kCalib), 0xC0000000u) << "no reference clock, TENMS unknown";
  // A reload of 99 gives a period of 100 cycles: 99 at t0 + 1, 1 at t0 + 99, 0 at t0 + 100, and 99
  // again at t0 + 101.
  poke(kRvr, 99);
  poke(kCvr, 12345);  // any write clears the counter
  EXPECT_EQ(peek(kCvr), 0u);
  const Tick t0 = machine.now();
  poke(kCsr, 1);
  machine.run_until(t0 + 1);
  EXPECT_EQ(peek(kCvr), 99u) << "the first cycle loads the reload value";
  machine.run_until(t0 + 99);
  EXPECT_EQ(peek(kCvr), 1u);
  EXPECT_FALSE(peek(kCsr) & kCountFlag);
  machine.run_until(t0 + 100);
  EXPECT_EQ(peek(kCvr), 0u);
  // This peek must leave the flag set, because the read32 call below still has to find it.
  EXPECT_TRUE(peek(kCsr) & kCountFlag);
  machine.run_until(t0 + 101);
  EXPECT_EQ(peek(kCvr), 99u);
  auto read = call_function(machine, "read32", {kCsr});
  EXPECT_EQ(read.r0 & kCountFlag, kCountFlag);
  ASSERT_EQ(read.trace.size(), 1u);
  EXPECT_EQ(read.trace[0].peripheral, "SysTick");
  EXPECT_EQ(read.trace[0].reg, "SYST_CSR");
  EXPECT_FALSE(peek(kCsr) & kCountFlag) << "a read of SYST_CSR clears COUNTFLAG";
  // Stopped, the counter holds; a slower core clock stretches every count.
  poke(kCsr, 0);
  const std::uint32_t held = peek(kCvr);
  machine.run_until(machine.now() + 1000);
  EXPECT_EQ(peek(kCvr), held);
  // Clearing the counter makes the next count start from a fresh load of 99, so 1 is due after 4 *
  // 99 = 396 ticks and 0 after 400.
  poke(kCvr, 0);
  machine.set_ticks_per_instruction(4);
  const Tick t1 = machine.now();
  poke(kCsr, 1);
  machine.run_until(t1 + 4 * 99);
  EXPECT_EQ(peek(kCvr), 1u);
  machine.run_until(t1 + 4 * 100);
  EXPECT_EQ(peek(kCvr), 0u);
}

TEST_F(SysTickTest, TickintPendsTheExceptionAtTheStepToZero) {
  // One cycle loads 499 and 499 more count down to zero, hence the handler at t0 + 500.
  poke(kRvr, 499);
  poke(kCvr, 0);
  const Tick t0 = machine.now();
  poke(kCsr, 3);  // ENABLE, TICKINT
  ASSERT_TRUE(run_to_symbol(machine, "SysTick_Handler", 10'000));
  EXPECT_EQ(machine.now(), t0 + 500);
  EXPECT_EQ(machine.reg(16) & 0x1FF, 15u);
  // Only words answer.
  EXPECT_THROW(call_function(machine, "read8", {kCvr}), std::runtime_error);
}

}  // namespace
}  // namespace velmor::testing
