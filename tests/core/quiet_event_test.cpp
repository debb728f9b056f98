// A quiet event (Scheduler::Timer::Seen::ByAccess) does not end the core's run, yet a device
// access sees it exactly as it would see an event that does.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

struct PollRecord {
  std::vector<BusAccess> trace;
  Tick now;
  std::uint64_t instructions;
};

// The core polls the probe's STATUS while an event sets its bit 0 a while later.
PollRecord poll_until_set(Scheduler::Timer::Seen seen) {
  ProbeMachine board;
  Machine& machine = board.machine;
  ProbeDevice& probe = board.probe;
  machine.set_trace_enabled(true);
  Scheduler::Timer set_status(machine.scheduler(), [&] { probe.set(0x10, 1); }, seen);
  set_status.schedule_in(3'001);
  call_function(machine, "poll_status");
  return {machine.trace(), machine.now(), machine.instructions()};
}

TEST(QuietEvent, APollSeesItAtTheSameReadAsAnEventThatEndsTheRun) {
  const PollRecord loud = poll_until_set(Scheduler::Timer::Seen::AtOnce);
  const PollRecord quiet = poll_until_set(Scheduler::Timer::Seen::ByAccess);
  ASSERT_EQ(loud.trace.size(), quiet.trace.size());
  for (std::size_t n = 0; n < loud.trace.size(); ++n) {
    const auto &x = loud.trace[n], &y = quiet.trace[n];
    ASSERT_TRUE(x.tick == y.tick && x.pc == y.pc && x.address == y.address && x.value == y.value)
        << "access " << n << " at tick " << x.tick << " vs " << y.tick;
  }
  EXPECT_EQ(loud.now, quiet.now);
  EXPECT_EQ(loud.instructions, quiet.instructions);
}

}  // namespace
}  // namespace velmor::testing
