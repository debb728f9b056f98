// A long run with a noisy, slowly changing input: every report line, decoded from the TX pin's
// levels by a receiver of the test's own, carries the code that the converter delivered for
// its conversion, in order, with no byte lost or altered.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "reliability/campaign.hpp"
#include "reliability/checked_lines.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::reliability {
namespace {

using systest::FirmwareOnBoard;

TEST(LongRun, EveryLineFromTheTxPinCarriesItsConversionsCodeInOrder) {
  const std::uint64_t lines = sized<std::uint64_t>(2'000, 100'000);
  FirmwareOnBoard fw;
  CheckedLines run(fw, lines, 17);

  const HostClock host;
  ASSERT_TRUE(run.run());

  figure("input", run.input());
  figure("lines checked", run.checked());
  figure("lines damaged", run.damaged());
  figure("bytes lost or altered", run.bytes_lost_or_altered());
  figure("framing errors", run.decoder().framing_errors());
  figure("simulated time", fmt::format("{:.1f} s", ticks_to_seconds(fw.machine().now())));
  figure("host time", fmt::format("{:.2f} s", host.seconds()));
  figure("peak memory", fmt::format("{} MB", peak_memory_kb() / 1024));
  EXPECT_GE(run.checked(), lines) << fw.where();
  EXPECT_EQ(run.bytes_lost_or_altered(), 0u) << run.first_damaged();
  EXPECT_EQ(run.damaged(), 0u) << run.first_damaged();
  EXPECT_EQ(run.decoder().framing_errors(), 0u);
  EXPECT_EQ(fw.board().converter().timing_violations(), 0u);
}

}  // namespace
}  // namespace velmor::reliability
