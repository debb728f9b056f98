#include "devices/watchdog.hpp"

#include <gtest/gtest.h>

#include "rig.hpp"

namespace velmor::test {
namespace {

// Register bits as literal values, apart from the generated constants the models use, so that
// a slip in those shows here.
constexpr int WDT_IRQn = 9;
constexpr std::uint16_t T3STA_IRQ = 0x0001;
constexpr std::uint16_t T3STA_IRQ_SET = 0x0001;
constexpr std::uint16_t T3STA_CLRI = 0x0002;
constexpr std::uint16_t T3STA_CLRI_SET = 0x0002;
constexpr std::uint16_t T3STA_LD_SET = 0x0004;
constexpr std::uint16_t T3STA_CON_SET = 0x0008;

constexpr std::uint32_t kLd = 0x00;    // T3LD
constexpr std::uint32_t kVal = 0x04;   // T3VAL
constexpr std::uint32_t kCon = 0x08;   // T3CON
constexpr std::uint32_t kClri = 0x0C;  // T3CLRI
constexpr std::uint32_t kSta = 0x18;   // T3STA

// Oscillator ticks for n periods of the 32.768 kHz clock through a prescaler.
constexpr Tick clocks(std::uint64_t n, std::uint64_t prescaler) {
  return (n * prescaler * 15625 + 31) / 32;
}

struct WdtRig : Rig {
  Watchdog wdt{scheduler, irq, resets};
};

TEST(Watchdog, ResetValues) {
  WdtRig rig;
  EXPECT_EQ(rig.wdt.read(kLd, 2), 0x1000u);
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x1000u);
  EXPECT_EQ(rig.wdt.read(kCon, 2), 0x00E9u);
  EXPECT_EQ(rig.wdt.read(kClri, 2), 0x0000u);
  EXPECT_EQ(rig.wdt.read(kSta, 2), 0x0020u);
}

TEST(Watchdog, UntouchedWatchdogResetsTheChip32SecondsAfterReset) {
  WdtRig rig;
  const Tick timeout = clocks(0x1000, 256);
  EXPECT_EQ(timeout, milliseconds(32000));
  rig.run_until(timeout - 1);
  EXPECT_TRUE(rig.resets.requests.empty());
  EXPECT_EQ(rig.wdt.read(kVal, 2), 1u);
  rig.run_until(timeout);
  ASSERT_EQ(rig.resets.requests.size(), 1u);
  EXPECT_EQ(rig.resets.requests[0], ResetCause::Watchdog);
  EXPECT_FALSE(rig.irq.level[WDT_IRQn]);
}

TEST(Watchdog, CountIsDerivedFromElapsedTimeThroughThePrescaler) {
  WdtRig rig;
  rig.run_until(milliseconds(1000));  // 128 periods of 32768 / 256 Hz
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x1000u - 128);
  rig.wdt.write(kCon, 2, 0x0062);  // as the firmware's WdtCfg(0, 2, 0) leaves it: prescaler 1
  rig.run_for(clocks(100, 1));
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x1000u - 128 - 100);
  rig.wdt.write(kCon, 2, 0x0042);  // ENABLE cleared: the count holds
  rig.run_for(milliseconds(10));
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x1000u - 228);
  EXPECT_FALSE(rig.wdt.next_timeout().has_value());
}

TEST(Watchdog, RewritingT3conWithTheSamePrescalerNeitherReloadsNorStallsTheCount) {
  WdtRig rig;
  // Every 5 ms, shorter than one 7.8 ms count at prescaler 256, as WdtGo(1) in a loop would.
  while (rig.scheduler.now() < milliseconds(32000) && rig.resets.requests.empty()) {
    rig.wdt.write(kCon, 2, 0x00E9);
    rig.run_for(milliseconds(5));
  }
  ASSERT_EQ(rig.resets.requests.size(), 1u) << "T3VAL " << rig.wdt.count();
  EXPECT_NEAR(double(rig.scheduler.now()), double(milliseconds(32000)), milliseconds(5));
}

TEST(Watchdog, WithIrqSetATimeoutRaisesTheInterruptReloadsAndNeverResets) {
  WdtRig rig;
  rig.wdt.write(kCon, 2, 0x0062);
  const Tick period = clocks(0x1000, 1);  // 125 ms
  rig.run_for(period - 1);
  EXPECT_FALSE(rig.irq.level[WDT_IRQn]);
  rig.run_for(1);
  EXPECT_TRUE(rig.irq.level[WDT_IRQn]);
  EXPECT_EQ(rig.wdt.read(kSta, 2) & T3STA_IRQ, T3STA_IRQ_SET);
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x1000u) << "periodic: reloaded from T3LD";
  rig.run_for(10 * period);
  EXPECT_TRUE(rig.resets.requests.empty());
  EXPECT_EQ(rig.wdt.timeouts(), 11u);
  EXPECT_TRUE(rig.irq.level[WDT_IRQn]) << "stays up until cleared";
}

TEST(Watchdog, ClearValueReloadsAndDropsTheInterruptWhileOtherValuesDoNothing) {
  WdtRig rig;
  rig.wdt.write(kCon, 2, 0x0062);
  rig.run_for(clocks(0x1000, 1));
  ASSERT_TRUE(rig.irq.level[WDT_IRQn]);
  rig.run_for(clocks(0x800, 1));
  rig.wdt.write(kClri, 2, 0x1234);
  EXPECT_TRUE(rig.irq.level[WDT_IRQn]);
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x800u);
  rig.wdt.write(kClri, 2, 0xCCCC);
  EXPECT_FALSE(rig.irq.level[WDT_IRQn]);
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0x1000u);
  // CLRI reads 1 while the clear crosses into the 32 kHz domain (two of its periods).
  EXPECT_EQ(rig.wdt.read(kSta, 2) & T3STA_CLRI, T3STA_CLRI_SET);
  rig.run_for(clocks(2, 1));
  EXPECT_EQ(rig.wdt.read(kSta, 2), 0x0020u);
}

// A write to T3LD, T3CON or T3CLRI crosses into the 32 kHz domain: its bit of T3STA reads 1 for
// two periods of that clock, and WdtClrInt refuses while CLRI is set.
struct SyncCase {
  const char* what;
  std::uint32_t offset;
  std::uint16_t value;
  std::uint16_t bit;
  friend void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.what; }
};

class WatchdogSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(WatchdogSync, StatusBitIsSetForTwoPeriodsOfThe32kHzClock) {
  const SyncCase c = GetParam();
  WdtRig rig;
  rig.run_for(milliseconds(1));
  const Tick written = rig.scheduler.now();
  rig.wdt.write(c.offset, 2, c.value);
  rig.run_until(written + clocks(3, 1) / 2);
  EXPECT_EQ(rig.wdt.read(kSta, 2), 0x0020u | c.bit) << "after 1.5 periods";
  rig.run_until(written + clocks(2, 1) - 1);
  EXPECT_EQ(rig.wdt.read(kSta, 2), 0x0020u | c.bit) << "on the last tick of two periods";
  rig.run_until(written + clocks(2, 1));
  EXPECT_EQ(rig.wdt.read(kSta, 2), 0x0020u) << "on the first tick after two periods";
}

INSTANTIATE_TEST_SUITE_P(Registers, WatchdogSync,
                         ::testing::Values(SyncCase{"T3LD", kLd, 0x1000, T3STA_LD_SET},
                                           SyncCase{"T3CON", kCon, 0x00E9, T3STA_CON_SET},
                                           SyncCase{"T3CLRI", kClri, 0xCCCC, T3STA_CLRI_SET}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Watchdog, ReloadingInTimeKeepsAWatchdogWithoutIrqFromResettingTheChip) {
  WdtRig rig;
  rig.wdt.write(kLd, 2, 0x0100);
  rig.wdt.write(kCon, 2, 0x0060);  // prescaler 1, no IRQ: a time-out resets
  for (int i = 0; i < 20; ++i) {
    rig.run_for(clocks(0xF0, 1));
    rig.wdt.write(kClri, 2, 0xCCCC);
  }
  EXPECT_TRUE(rig.resets.requests.empty());
  rig.run_for(clocks(0x100, 1));
  EXPECT_EQ(rig.resets.requests.size(), 1u);
}

TEST(Watchdog, FreeRunningModeWrapsThrough0xFFFF) {
  WdtRig rig;
  rig.wdt.write(kLd, 2, 0x0010);
  rig.wdt.write(kCon, 2, 0x0002);  // stopped, free-running, IRQ
  rig.wdt.write(kCon, 2, 0x0022);  // enable: loads T3LD
  rig.run_for(clocks(0x10, 1));
  EXPECT_TRUE(rig.irq.level[WDT_IRQn]);
  rig.run_for(clocks(1, 1));
  EXPECT_EQ(rig.wdt.read(kVal, 2), 0xFFFFu);
  EXPECT_EQ(*rig.wdt.next_timeout() - rig.scheduler.now(), clocks(0xFFFF, 1) - 1);
}

TEST(Watchdog, ChipResetRestartsTheCountFromTheResetValues) {
  WdtRig rig;
  rig.wdt.write(kCon, 2, 0x0062);
  rig.run_for(milliseconds(300));
  rig.wdt.reset();
  EXPECT_EQ(rig.wdt.read(kCon, 2), 0x00E9u);
  EXPECT_FALSE(rig.irq.level[WDT_IRQn]);
  EXPECT_EQ(*rig.wdt.next_timeout(), rig.scheduler.now() + milliseconds(32000));
}

}  // namespace
}  // namespace velmor::test
