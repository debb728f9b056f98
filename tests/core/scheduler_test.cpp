#include "core/scheduler.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmor
