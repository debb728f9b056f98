// Same program and inputs give the same run; idle fast-forward changes nothing but speed.
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

struct RunRecord {
  std::vector<BusAccess> trace;
  std::vector<std::uint32_t> seen_by_events;  // PCs that event callbacks read
  Tick now;
  std::uint64_t instructions;
  Tick idle;
  std::array<std::uint32_t, 17> registers;
};

// IRQ 0 every 997 ticks while the thread waits for it on a RAM flag, then a device poll.
// Events that touch nothing, events that read the core's registers and one that writes the
// flag itself fall inside the waits.
RunRecord serve_interrupts(bool fast_forward) {
  RunRecord run;
  ProbeMachine board;
  Machine& machine = board.machine;
  ProbeDevice& probe = board.probe;
  machine.set_trace_enabled(true);
  machine.set_fast_forward(fast_forward);
  std::function<void()> tick = [&] {
    machine.set_irq_level(0, true);
    machine.scheduler().schedule_in(997, tick);
  };
  machine.scheduler().schedule_in(500, tick);
  std::function<void()> noise = [&] { machine.scheduler().schedule_in(37, noise); };
  machine.scheduler().schedule_in(1, noise);
  std::function<void()> look = [&] {
    run.seen_by_events.push_back(machine.reg(15));
    machine.scheduler().schedule_in(1013, look);
  };
  machine.scheduler().schedule_in(2000, look);
  machine.scheduler().schedule_at(120'001, [&] {
    std::uint32_t one = 1;
    machine.write_memory(machine.symbols().find("flag")->address, &one, 4);
  });
  call_function(machine, "enable_irq", {0});
  std::uint32_t sp = machine.reg(13);
  machine.set_reg(15, machine.symbols().find("serve_forever")->address);
  EXPECT_EQ(machine.run_until(200'000), StopReason::Deadline);
  // The status bit comes on later; the poll must see every read it would have made.
  machine.set_reg(13, sp);
  machine.scheduler().schedule_in(3'000, [&] { probe.set(0x10, 1); });
  call_function(machine, "poll_status");
  run.trace = machine.trace();
  run.now = machine.now();
  run.instructions = machine.instructions();
  run.idle = machine.idle_ticks();
  for (int r = 0; r <= 16; ++r) run.registers[r] = machine.reg(r);
  return run;
}

void expect_same(const RunRecord& a, const RunRecord& b) {
  ASSERT_EQ(a.trace.size(), b.trace.size());
  for (std::size_t n = 0; n < a.trace.size(); ++n) {
    const auto &x = a.trace[n], &y = b.trace[n];
    ASSERT_TRUE(x.tick == y.tick && x.pc == y.pc && x.address == y.address && x.value == y.value &&
                x.write == y.write && x.width == y.width)
        << "access " << n << " at tick " << x.tick << " vs " << y.tick;
  }
  EXPECT_EQ(a.now, b.now);
  EXPECT_EQ(a.instructions, b.instructions);
  EXPECT_EQ(a.registers, b.registers);
  EXPECT_EQ(a.seen_by_events, b.seen_by_events);
}

// The wait is proven once, left for an interrupt, entered again, and a second interrupt comes
// `gap` ticks after the first: for some gaps it falls while the wait's first rounds are counted
// again, between the load of the flag and the branch back, so that the wait comes back to its
// head with the old value in its register while the flag is set.
struct SecondWait {
  Tick now;
  std::uint64_t instructions;
  Tick idle;
  std::array<std::uint32_t, 17> registers;
  bool operator==(const SecondWait&) const = default;
};

SecondWait interrupt_twice(Tick gap, bool fast_forward) {
  ProbeMachine board;
  Machine& machine = board.machine;
  ProbeDevice& probe = board.probe;
  machine.set_fast_forward(fast_forward);
  // IRQ 1, whose handler has no loop of its own: the rounds of the wait are counted on
  // across it.
  call_function(machine, "enable_irq", {1});
  machine.set_reg(15, machine.symbols().find("serve_forever")->address);
  const Tick first = machine.now() + 5'000;
  probe.raise_at(first, 1);
  probe.raise_at(first + gap, 1);
  EXPECT_EQ(machine.run_until(first + 5'000), StopReason::Deadline);
  SecondWait run{machine.now(), machine.instructions(), machine.idle_ticks(), {}};
  for (int r = 0; r <= 16; ++r) run.registers[r] = machine.reg(r);
  return run;
}

TEST(Determinism, SecondInterruptAtEveryPhaseOfTheWaitEnteredAgain) {
  for (Tick gap = 1; gap <= 100; ++gap) {
    EXPECT_TRUE(interrupt_twice(gap, true) == interrupt_twice(gap, false)) << "gap " << gap;
  }
}

TEST(Determinism, TwoRunsAreIdentical) {
  RunRecord a = serve_interrupts(true), b = serve_interrupts(true);
  expect_same(a, b);
  EXPECT_EQ(a.idle, b.idle);
}

TEST(Determinism, FastForwardGivesTheSameRunAsSpinning) {
  RunRecord fast = serve_interrupts(true), slow = serve_interrupts(false);
  expect_same(fast, slow);
  // The wait is idle time whether it was skipped or spun; most of the time the thread waits
  // for the interrupt on its flag.
  EXPECT_EQ(slow.idle, fast.idle);
  EXPECT_GT(fast.idle, fast.now / 2);
  EXPECT_GT(fast.trace.size(), 200u);
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

// A run to tick T leaves the machine at the boundary T with what is due at T done, whether
// the core spun through its wait or it was skipped.
TEST(Determinism, EventDueAtTheDeadlineHasFiredWhenTheRunReturns) {
  for (bool fast_forward : {false, true}) {
    SCOPED_TRACE(fast_forward ? "fast-forward" : "spinning");
    Machine machine;
    machine.load_elf(kProbeElf);
    machine.reset();
    machine.set_fast_forward(fast_forward);
    bool fired = false;
    machine.scheduler().schedule_at(50'000, [&] { fired = true; });
    EXPECT_EQ(machine.run_until(50'000), StopReason::Deadline);
    EXPECT_EQ(machine.now(), 50'000u);
    EXPECT_TRUE(fired);
  }
}

}  // namespace
}  // namespace velmor::testing
