#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rig.hpp"

namespace velmor::test {
namespace {

constexpr std::uint32_t kCon = 0x00;  // GPCON
constexpr std::uint32_t kOen = 0x04;  // GPOEN
constexpr std::uint32_t kPul = 0x08;  // GPPUL
constexpr std::uint32_t kOce = 0x0C;  // GPOCE
constexpr std::uint32_t kIn = 0x14;   // GPIN
constexpr std::uint32_t kOut = 0x18;  // GPOUT
constexpr std::uint32_t kSet = 0x1C;  // GPSET
constexpr std::uint32_t kClr = 0x20;  // GPCLR
constexpr std::uint32_t kTgl = 0x24;  // GPTGL

TEST(Gpio, ResetValuesOfEveryPort) {
  Rig rig;
  struct Expect {
    Gpio* port;
    std::uint32_t in;
  };
  for (auto [port, in] : {Expect{&rig.gp0, 0xFF}, Expect{&rig.gp1, 0xFF}, Expect{&rig.gp2, 0x00}}) {
    SCOPED_TRACE(port->port());
    EXPECT_EQ(port->read(kCon, 2), 0x0000u);
    EXPECT_EQ(port->read(kOen, 1), 0x00u);
    EXPECT_EQ(port->read(kPul, 1), 0xFFu);
    EXPECT_EQ(port->read(kOce, 1), 0x00u);
    EXPECT_EQ(port->read(kIn, 1), in);
    EXPECT_EQ(port->read(kOut, 1), 0x00u);
    EXPECT_EQ(port->read(kSet, 1), 0x00u);
    EXPECT_EQ(port->read(kClr, 1), 0x00u);
    EXPECT_EQ(port->read(kTgl, 1), 0x00u);
  }
}

TEST(Gpio, SetClearToggleActOnlyOnBitsWrittenAsOneAndReadBackTheOutputLatch) {
  Rig rig;
  Gpio& p = rig.gp1;
  p.write(kOut, 1, 0x81);
  p.write(kSet, 1, 0x0C);
  EXPECT_EQ(p.read(kSet, 1), 0x8Du);
  p.write(kClr, 1, 0x09);
  EXPECT_EQ(p.read(kClr, 1), 0x84u);
  p.write(kClr, 1, 0x01);  // already low: stays low
  EXPECT_EQ(p.read(kClr, 1), 0x84u);
  p.write(kTgl, 1, 0x06);
  EXPECT_EQ(p.read(kTgl, 1), 0x82u);
  EXPECT_EQ(p.read(kOut, 1), 0x82u);
}

TEST(Gpio, PinIsDrivenOnlyInItsGpioFunctionWithOutputEnabled) {
  Rig rig;
  const PinId p13{1, 3};
  rig.gp1.write(kPul, 1, 0x00);  // no pull: an undriven pin floats low
  rig.gp1.write(kOut, 1, 0x08);
  EXPECT_FALSE(rig.pins.level(p13)) << "output latch alone drives nothing";
  rig.gp1.write(kOen, 1, 0x08);
  EXPECT_TRUE(rig.pins.level(p13));
  rig.gp1.write(kClr, 1, 0x08);
  EXPECT_FALSE(rig.pins.level(p13));
  EXPECT_EQ(rig.gp1.read(kIn, 1) & 0x08, 0u);

  // P1.6 given to SPI0 (function 2) carries MOSI, not GPOUT.
  const PinId p16{1, 6};
  rig.gp1.write(kOut, 1, 0x40);
  rig.gp1.write(kOen, 1, 0x40);
  EXPECT_TRUE(rig.pins.level(p16));
  rig.gp1.write(kCon, 2, 0x2000);
  rig.mux.drive(Signal::Spi0Mosi, false);
  EXPECT_FALSE(rig.pins.level(p16));
  rig.mux.drive(Signal::Spi0Mosi, true);
  EXPECT_TRUE(rig.pins.level(p16));
}

TEST(Gpio, UndrivenInputWithPullEnabledReadsHighAndExternalDriverWinsOverPull) {
  Rig rig;
  const PinId p04{0, 4};
  EXPECT_TRUE(rig.pins.level(p04));
  rig.pins.drive_external(p04, false);
  EXPECT_EQ(rig.gp0.read(kIn, 1), 0xEFu);
  rig.pins.drive_external(p04, std::nullopt);
  rig.gp0.write(kPul, 1, 0xEF);
  EXPECT_EQ(rig.gp0.read(kIn, 1), 0xEFu) << "no pull: floats low";
}

TEST(Gpio, OpenCircuitOutputDrivesLowAndReleasesHigh) {
  Rig rig;
  const PinId p20{2, 0};  // port 2 pulls down, so a released pin reads low
  const PinId p00{0, 0};  // port 0 pulls up
  for (Gpio* g : {&rig.gp0, &rig.gp2}) {
    g->write(kOce, 1, 0x01);
    g->write(kOen, 1, 0x01);
    g->write(kOut, 1, 0x01);
  }
  EXPECT_FALSE(rig.pins.chip_drive(p00).has_value());
  EXPECT_TRUE(rig.pins.level(p00));
  EXPECT_FALSE(rig.pins.level(p20));
  rig.pins.drive_external(p20, true);
  EXPECT_TRUE(rig.pins.level(p20));
  rig.gp2.write(kClr, 1, 0x01);
  EXPECT_FALSE(rig.pins.level(p20)) << "the chip's low wins";
}

TEST(Gpio, LevelChangesReachWatchersWithTheirTick) {
  Rig rig;
  PinRecorder rec(rig.pins, PinId{1, 2});
  rig.gp1.write(kOen, 1, 0x04);  // drives the latch's 0: the pulled-up pin falls
  rig.run_for(100);
  rig.gp1.write(kSet, 1, 0x04);
  rig.gp1.write(kSet, 1, 0x04);  // no change, no report
  ASSERT_EQ(rec.edges.size(), 2u);
  EXPECT_EQ(rec.edges[0].when, 0u);
  EXPECT_FALSE(rec.edges[0].level);
  EXPECT_EQ(rec.edges[1].when, 100u);
  EXPECT_TRUE(rec.edges[1].level);
}

TEST(Gpio, ResetRestoresRegistersAndReleasesPins) {
  Rig rig;
  rig.gp1.write(kOen, 1, 0xFF);
  rig.gp1.write(kCon, 2, 0xAA00);
  rig.gp1.reset();
  EXPECT_EQ(rig.gp1.read(kCon, 2), 0u);
  EXPECT_EQ(rig.gp1.read(kOen, 1), 0u);
  EXPECT_EQ(rig.gp1.read(kIn, 1), 0xFFu);
}

}  // namespace
}  // namespace velmor::test

namespace velmor::test {
namespace {

// A part's output delay: the pin keeps its level for the rest of the tick, and watchers get the
// change after that tick's own changes, with its moment inside the tick.
TEST(Pins, DelayedDriveShowsAfterItsDelayAndReachesWatchersInTimeOrder) {
  Rig rig;
  const PinId sdo{2, 4}, other{2, 5};
  std::vector<std::pair<PinId, PinTime>> changes;
  rig.pins.watch([&](PinId pin, bool, PinTime when) { changes.emplace_back(pin, when); });
  rig.run_until(10);
  rig.pins.drive_external_after(sdo, true, 12'500);
  EXPECT_FALSE(rig.pins.level(sdo)) << "a sampler in the tick of the edge sees the old level";
  rig.pins.drive_external(other, true);  // later in the same tick, but at its start
  rig.run_for(1);
  EXPECT_TRUE(rig.pins.level(sdo));
  EXPECT_EQ(changes, (std::vector<std::pair<PinId, PinTime>>{{other, PinTime{10}},
                                                             {sdo, PinTime{10, 12'500}}}));
}

// A delayed change of a pin no watcher hears takes no event, yet its level shows on time; a
// watcher added in the tick of the drive still hears it at its moment, one added after it
// does not hear a change that was over before it came.
TEST(Pins, ADelayedChangeOfAnUnheardPinShowsOnTimeAndReachesWatchersAddedInItsTick) {
  struct Case {
    Tick watch_after;  // ticks after the drive that the watcher is added
    std::vector<PinTime> heard;
  };
  for (const Case& c : {Case{0, {PinTime{10, 12'500}}}, Case{2, {}}}) {
    Rig rig;
    const PinId sdo{2, 4};
    rig.run_until(10);
    rig.pins.drive_external_after(sdo, true, 12'500);
    rig.run_for(c.watch_after);
    std::vector<PinTime> heard;
    rig.pins.watch(sdo, [&](PinId, bool, PinTime when) { heard.push_back(when); });
    rig.run_for(3);
    EXPECT_TRUE(rig.pins.level(sdo)) << c.watch_after;
    EXPECT_EQ(heard, c.heard) << c.watch_after;
  }
}

// heard() tells whether a change would call a watcher whose reaction could be seen at once:
// one watching changes to one level hears only those, and one that says it reacts late does
// not count while it says so; each is still called with the changes it watches.
TEST(Pins, AChangeIsHeardOnlyByWatchersOfItsLevelThatReactAtOnce) {
  struct Case {
    const char* what;
    std::optional<bool> reacts_at_once;  // none: the watcher gives no say
    bool heard_falling, heard_rising;
  };
  for (const Case& c : {Case{"no say", std::nullopt, true, false},
                        Case{"reacts at once", true, true, false},
                        Case{"reacts late", false, false, false}}) {
    Rig rig;
    const PinId sck{2, 5};
    rig.pins.drive_external(sck, true);
    int calls = 0;
    Pins::Reaction reaction;
    if (c.reacts_at_once) reaction = [r = *c.reacts_at_once] { return r; };
    rig.pins.watch_changes_to(sck, false, [&](PinId, bool, PinTime) { ++calls; }, reaction);
    EXPECT_EQ(rig.pins.heard(sck, false), c.heard_falling) << c.what;
    EXPECT_EQ(rig.pins.heard(sck, true), c.heard_rising) << c.what;
    rig.pins.drive_external(sck, false);
    rig.pins.drive_external(sck, true);
    EXPECT_EQ(calls, 1) << c.what;
  }
}

// A delayed drive back to the level the part already drives takes the place of one still
// pending: the pin does not change at all.
TEST(Pins, ADelayedDriveBackToTheCurrentLevelCancelsThePendingChange) {
  Rig rig;
  const PinId sdo{2, 4};
  rig.pins.drive_external(sdo, true);
  int changes = 0;
  rig.pins.watch(sdo, [&](PinId, bool, PinTime) { ++changes; });
  rig.run_until(10);
  rig.pins.drive_external_after(sdo, false, 12'500);
  rig.pins.drive_external_after(sdo, true, 20'000);
  rig.run_for(2);
  EXPECT_TRUE(rig.pins.level(sdo));
  EXPECT_EQ(rig.pins.external_drive(sdo), std::optional<bool>(true));
  EXPECT_EQ(changes, 0);
}

// Watchers of one pin hear only that pin, and every change reaches its watchers, those of all
// pins among them, in the order they were added.
TEST(Pins, WatchersOfAPinHearItsChangesInTheOrderTheyWereAdded) {
  Rig rig;
  const PinId x{2, 4}, y{2, 5};
  std::vector<std::string> calls;
  auto log = [&](std::string name) {
    return [&calls, name](PinId pin, bool, PinTime) { calls.push_back(name + to_string(pin)); };
  };
  const int all1 = rig.pins.watch(log("all1 "));
  rig.pins.watch(x, log("x "));
  rig.pins.watch(log("all2 "));
  rig.pins.watch(y, log("y "));
  rig.pins.drive_external(x, true);
  rig.pins.drive_external(y, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"all1 P2.4", "x P2.4", "all2 P2.4", "all1 P2.5",
                                             "all2 P2.5", "y P2.5"}));
  calls.clear();
  rig.pins.watch_only(all1, pin_bit(y));  // narrowed, in its place still
  rig.pins.drive_external(x, false);
  rig.pins.drive_external(y, false);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"x P2.4", "all2 P2.4", "all1 P2.5", "all2 P2.5", "y P2.5"}));
}

// A watcher may add and remove watchers while a change is told: one removed is not called, one
// added hears the next change.
TEST(Pins, WatchersAddedOrRemovedByAWatcherTakeEffectAtOnce) {
  Rig rig;
  const PinId x{2, 4};
  std::vector<std::string> calls;
  int second = 0;
  rig.pins.watch(x, [&](PinId, bool, PinTime) {
    calls.push_back("first");
    if (second) {
      rig.pins.unwatch(second);
      second = 0;
      rig.pins.watch(x, [&](PinId, bool, PinTime) { calls.push_back("third"); });
    }
  });
  second = rig.pins.watch(x, [&](PinId, bool, PinTime) { calls.push_back("second"); });
  rig.pins.drive_external(x, true);
  rig.pins.drive_external(x, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
}

// A watcher that narrows or widens a later one while a change is told decides whether that one
// hears this very change.
TEST(Pins, AWatcherNarrowedOrWidenedByAnEarlierOneHearsTheChangeAsItNowWatches) {
  for (const bool widen : {false, true}) {
    Rig rig;
    const PinId x{2, 4}, y{2, 5};
    int later_calls = 0;
    int later = 0;
    rig.pins.watch(x, [&](PinId, bool, PinTime) {
      rig.pins.watch_only(later, widen ? pin_bit(x) : pin_bit(y));
    });
    later = rig.pins.watch([&](PinId, bool, PinTime) { ++later_calls; });
    if (widen) rig.pins.watch_only(later, pin_bit(y));
    rig.pins.drive_external(x, true);
    EXPECT_EQ(later_calls, widen ? 1 : 0) << widen;
  }
}

TEST(PinId, NamesAndParsesPins) {
  EXPECT_EQ(to_string(PinId{1, 3}), "P1.3");
  EXPECT_EQ(parse_pin("P0.2"), (PinId{0, 2}));
  EXPECT_EQ(parse_pin("p2.7"), (PinId{2, 7}));
  for (const char* bad : {"", "P3.0", "P1.8", "P1-3", "Q1.3", "P1.30", "P1."}) {
    EXPECT_FALSE(parse_pin(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace velmor::test
