#include "core/scheduler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmor {
namespace {

TEST(Scheduler, FiresInTimeThenSchedulingOrderAndHonoursCancel) {
  Scheduler s;
  std::vector<int> fired;
  s.schedule_at(20, [&] { fired.push_back(3); });
  s.schedule_at(10, [&] { fired.push_back(1); });
  auto dropped = s.schedule_at(10, [&] { fired.push_back(99); });
  s.schedule_at(10, [&] { fired.push_back(2); });
  s.cancel(dropped);
  EXPECT_EQ(s.next_event(), Tick{10});
  s.advance_to(10);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  s.advance_to(25);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(s.next_event());
}

TEST(Scheduler, EventScheduledForNowByAnEventFiresInTheSameRun) {
  Scheduler s;
  int count = 0;
  s.schedule_at(5, [&] { s.schedule_in(0, [&] { ++count; }); });
  s.advance_to(5);
  s.run_due();
  EXPECT_EQ(count, 1);
}

TEST(Scheduler, EventRunsAtItsOwnTimeWhenFiredLate) {
  Scheduler s;
  Tick seen = 0;
  s.schedule_at(10, [&] {
    seen = s.now();
    s.schedule_in(5, [] {});
  });
  s.advance_to(12);  // the instruction that crossed tick 10 ended at 12
  s.run_due();
  EXPECT_EQ(seen, 10u);
  EXPECT_EQ(s.now(), 12u);
  EXPECT_EQ(s.next_event(), Tick{15});
}

TEST(Scheduler, ATimeInThePastFiresAtNowAfterWhatIsAlreadyDue) {
  Scheduler s;
  s.advance_to(100);
  std::vector<std::pair<int, Tick>> fired;  // which event, and now() while it ran
  s.schedule_at(100, [&] { fired.emplace_back(1, s.now()); });
  s.schedule_at(95, [&] { fired.emplace_back(2, s.now()); });
  EXPECT_EQ(s.next_event(), Tick{100});
  s.run_due();
  EXPECT_EQ(fired, (std::vector<std::pair<int, Tick>>{{1, 100}, {2, 100}}));
  EXPECT_EQ(s.now(), 100u);
}

// Event storage is reused; the id of an event that is gone must not reach its successor.
TEST(Scheduler, AStaleIdCancelsNothingOnceItsStorageIsReused) {
  Scheduler s;
  std::vector<int> fired;
  auto first = s.schedule_at(1, [&] { fired.push_back(1); });
  auto cancelled = s.schedule_at(2, [&] { fired.push_back(99); });
  s.cancel(cancelled);
  s.advance_to(2);
  s.run_due();
  s.schedule_at(3, [&] { fired.push_back(3); });
  s.schedule_at(4, [&] { fired.push_back(4); });
  s.cancel(first);
  s.cancel(cancelled);
  s.advance_to(4);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<int>{1, 3, 4}));
}

// A time-out pushed back again and again, as a watchdog feed does, among other events.
TEST(Scheduler, RescheduledTimeOutsKeepTheOrderOfEverythingElse) {
  Scheduler s;
  std::vector<Tick> fired;
  Scheduler::EventId timeout = 0;
  for (Tick t = 1; t <= 1000; ++t) {
    s.cancel(timeout);
    timeout = s.schedule_at(t + 500, [&] { fired.push_back(0); });
    if (t % 100 == 0) s.schedule_at(t, [&, t] { fired.push_back(t); });
  }
  EXPECT_EQ(s.next_event(), Tick{100});
  s.advance_to(2000);
  s.run_due();
  std::vector<Tick> expected;
  for (Tick t = 100; t <= 1000; t += 100) expected.push_back(t);
  expected.push_back(0);
  EXPECT_EQ(fired, expected);
}

// A timer's events take their place among all others by time, then by scheduling order; one
// scheduled again replaces the one still pending.
// A quiet timer's events do not bound a slice of the core (next_loud_event), fire in order
// with all others, and run late at their own tick before an access (fire_quiet_due), but never
// past an event due that is not quiet.
TEST(SchedulerTimer, QuietEventsFireInOrderAndOnlyUpToTheFirstLoudOneDue) {
  Scheduler s;
  std::vector<std::pair<std::string, Tick>> fired;
  Scheduler::Timer quiet(s, [&] { fired.emplace_back("quiet", s.now()); },
                         Scheduler::Timer::Seen::ByAccess);
  Scheduler::Timer late_quiet(s, [&] { fired.emplace_back("late quiet", s.now()); },
                              Scheduler::Timer::Seen::ByAccess);
  quiet.schedule_at(10);
  s.schedule_at(20, [&] { fired.emplace_back("loud", s.now()); });
  late_quiet.schedule_at(20);
  EXPECT_EQ(s.next_event(), Tick{10});
  EXPECT_EQ(s.next_loud_event(), Tick{20});

  s.advance_to(15);  // an access inside a slice, past the quiet event
  s.fire_quiet_due();
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, Tick>>{{"quiet", 10}}));
  EXPECT_EQ(s.now(), Tick{15});

  s.advance_to(25);
  s.fire_quiet_due();  // the loud event at 20 was scheduled first: nothing may pass it
  EXPECT_EQ(fired.size(), 1u);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, Tick>>{
                       {"quiet", 10}, {"loud", 20}, {"late quiet", 20}}));

  quiet.schedule_at(30);
  quiet.cancel();
  s.advance_to(40);
  s.run_due();
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_FALSE(s.next_event());
}

TEST(SchedulerTimer, FiresInOrderWithOtherEventsAndReschedulingReplacesThePendingOne) {
  Scheduler s;
  std::vector<char> fired;
  Scheduler::Timer timer(s, [&] { fired.push_back('t'); });
  s.schedule_at(10, [&] { fired.push_back('a'); });
  timer.schedule_at(10);
  s.schedule_at(10, [&] { fired.push_back('b'); });
  timer.schedule_at(10);  // now after b
  EXPECT_TRUE(timer.pending());
  s.advance_to(10);
  s.run_due();
  EXPECT_FALSE(timer.pending());
  timer.schedule_at(20);
  timer.cancel();
  timer.schedule_in(15);
  s.advance_to(30);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<char>{'a', 'b', 't', 't'}));
  EXPECT_EQ(s.now(), 30u);
}

// A timer scheduling itself again from its callback is ordered as any event scheduled then:
// after what was scheduled before it, also at the same tick; cancelled again, it does not fire;
// and a heap compacted meanwhile keeps its order.
TEST(SchedulerTimer, SchedulingItselfFromItsCallbackKeepsTheOrderOfEverything) {
  Scheduler s;
  std::vector<std::string> fired;
  std::vector<Scheduler::EventId> timeouts;
  int round = 0;
  std::unique_ptr<Scheduler::Timer> timer;
  timer = std::make_unique<Scheduler::Timer>(s, [&] {
    fired.push_back("t" + std::to_string(s.now()));
    ++round;
    if (round == 1) {
      s.schedule_in(0, [&] { fired.push_back("a" + std::to_string(s.now())); });
      timer->schedule_in(0);  // after a, at the same tick
    } else if (round == 2) {
      for (auto id : timeouts) s.cancel(id);  // enough dead entries to compact the heap
      timer->schedule_in(5);
    } else if (round == 3) {
      timer->schedule_in(1);
      timer->cancel();
      s.schedule_in(2, [&] { fired.push_back("b" + std::to_string(s.now())); });
    }
  });
  for (int i = 0; i < 100; ++i)
    timeouts.push_back(s.schedule_at(1000 + i, [&] { fired.push_back("x"); }));
  s.schedule_at(12, [&] { fired.push_back("c12"); });
  timer->schedule_at(10);
  s.advance_to(2000);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<std::string>{"t10", "a10", "t10", "c12", "t15", "b17"}));
  EXPECT_FALSE(timer->pending());
  EXPECT_FALSE(s.next_event());
}

// The same for a quiet timer among other quiet events: scheduled again from its callback it
// comes after what was scheduled before, also at the same tick, and cancelled it does not fire.
TEST(SchedulerTimer, AQuietTimerSchedulingItselfFromItsCallbackKeepsTheOrderOfEverything) {
  Scheduler s;
  std::vector<std::string> fired;
  int round = 0;
  std::unique_ptr<Scheduler::Timer> other;
  std::unique_ptr<Scheduler::Timer> timer;
  other = std::make_unique<Scheduler::Timer>(
      s, [&] { fired.push_back("o" + std::to_string(s.now())); }, Scheduler::Timer::Seen::ByAccess);
  timer = std::make_unique<Scheduler::Timer>(
      s,
      [&] {
        fired.push_back("t" + std::to_string(s.now()));
        ++round;
        if (round == 1) {
          other->schedule_in(0);
          timer->schedule_in(0);  // after other, at the same tick
        } else if (round == 2) {
          other->schedule_in(2);
          timer->schedule_in(5);
        } else if (round == 3) {
          timer->schedule_in(1);
          timer->cancel();
        }
      },
      Scheduler::Timer::Seen::ByAccess);
  timer->schedule_at(10);
  s.advance_to(100);
  s.fire_quiet_due();
  EXPECT_EQ(fired, (std::vector<std::string>{"t10", "o10", "t10", "o12", "t15"}));
  EXPECT_FALSE(timer->pending());
  EXPECT_FALSE(s.next_event());
  EXPECT_EQ(s.now(), Tick{100});
}

// A timer's callback runs where the timer keeps it, so it may schedule itself and many more
// events (the scheduler's slots grow meanwhile) and go on using what it captured.
TEST(SchedulerTimer, ACallbackSchedulingManyEventsRunsToItsEnd) {
  Scheduler s;
  std::vector<Tick> fired;
  int extra = 0;
  std::unique_ptr<Scheduler::Timer> timer;
  timer = std::make_unique<Scheduler::Timer>(s, [&, tag = std::vector<Tick>{7}] {
    for (int i = 0; i < 100; ++i) s.schedule_in(1, [&] { ++extra; });
    if (s.now() < 3) timer->schedule_in(1);
    fired.push_back(s.now() * tag.front());
  });
  timer->schedule_at(1);
  s.advance_to(10);
  s.run_due();
  EXPECT_EQ(fired, (std::vector<Tick>{7, 14, 21}));
  EXPECT_EQ(extra, 300);
}

}  // namespace
}  // namespace velmor
