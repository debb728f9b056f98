// Running to a symbol and until a condition, with interrupts raised at known ticks.
#include "harness/run.hpp"

#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

TEST_F(ProbeTest, RunToSymbolStopsOnItsFirstInstructionWhenItIsReached) {
  call_function(machine, "enable_irq", {1});
  const Tick raise = machine.now() + 500;
  probe.raise_at(raise, 1);
  EXPECT_FALSE(run_to_symbol(machine, "Probe_IRQ1_Handler", 400)) << "not raised yet";
  EXPECT_EQ(machine.now(), raise - 100);
  ASSERT_TRUE(run_to_symbol(machine, "Probe_IRQ1_Handler", 1000));
  EXPECT_EQ(machine.reg(15), address_of("Probe_IRQ1_Handler"));
  EXPECT_EQ(machine.now(), raise) << "entered at the tick the line rose";
  EXPECT_EQ(global("irq_count", 1), 0u) << "its first instruction has not run";
  // From there, the next arrival is the next interrupt, not the instruction under the PC.
  EXPECT_FALSE(run_to_symbol(machine, "Probe_IRQ1_Handler", 1000));
  EXPECT_EQ(global("irq_count", 1), 1u);
  EXPECT_THROW(run_to_symbol(machine, "NoSuchLabel", 10), std::runtime_error);
}

TEST_F(ProbeTest, RunUntilConditionChecksAtItsIntervalAndGivesUpAtTheBudget) {
  call_function(machine, "enable_irq", {2});
  const Tick start = machine.now();
  probe.raise_at(start + 1000, 2);
  auto handled = [&] { return global("irq_count", 2) == 1; };
  EXPECT_FALSE(run_until_condition(machine, handled, 900, 100));
  EXPECT_EQ(machine.now(), start + 900);
  EXPECT_TRUE(run_until_condition(machine, handled, 900, 100));
  EXPECT_EQ(machine.now(), start + 1100) << "the first check after the handler ran";
  EXPECT_TRUE(run_until_condition(machine, handled, 0)) << "already true: no run at all";
  EXPECT_EQ(machine.now(), start + 1100);
}

}  // namespace
}  // namespace velmor::testing
