// Idle fast-forward changes nothing but speed, also for a run that the firmware's output stops
// (as velmor-sim --lines does) while the core waits: the stop comes at the same tick and
// instruction, and the run goes on with every access at the same tick.
#include <gtest/gtest.h>

#include "firmware_on_board.hpp"

namespace velmor::systest {
namespace {

struct StoppedRun {
  Tick now = 0;
  std::uint64_t instructions = 0;
  std::vector<BusAccess> after;  // the accesses of the next 30 ms
};

StoppedRun stop_at_first_line(bool fast_forward) {
  FirmwareOnBoard fw;
  Machine& m = fw.machine();
  m.set_fast_forward(fast_forward);
  bool line = false;
  fw.board().terminal().on_byte([&](std::uint8_t byte, Tick) {
    if (byte == '\n' && !line) {
      line = true;
      m.request_stop();
    }
  });
  while (!line && m.now() < milliseconds(500)) m.run_until(m.now() + milliseconds(10));
  StoppedRun run{m.now(), m.instructions(), {}};
  fw.take_trace();
  fw.run_for(milliseconds(30));
  run.after = fw.take_trace();
  return run;
}

TEST(FastForward, StopInsideASkippedWaitKeepsTicksAndInstructions) {
  const StoppedRun spun = stop_at_first_line(false);
  const StoppedRun skipped = stop_at_first_line(true);
  EXPECT_EQ(skipped.now, spun.now);
  EXPECT_EQ(skipped.instructions, spun.instructions);
  ASSERT_EQ(skipped.after.size(), spun.after.size());
  std::size_t off = 0;
  for (std::size_t n = 0; n < spun.after.size(); ++n) {
    if (skipped.after[n].tick != spun.after[n].tick || skipped.after[n].pc != spun.after[n].pc) {
      ++off;
    }
  }
  EXPECT_EQ(off, 0u) << "of " << spun.after.size() << " accesses";
}

}  // namespace
}  // namespace velmor::systest
