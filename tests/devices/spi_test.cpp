/*
 * Drives the SPI controller model through its registers and checks status bits, received bytes,
 * the interrupt level and the exact ticks of pin edges. SpiRig adds the controller to the board
 * without a CPU; tests write SPICON before SPITX, because SPICON decides whether and how a
 * transfer starts. Simulated time stands still between register accesses, so a test has to run the
 * rig before it can see a byte finish. TestSlave answers on MISO in the mode tests, while
 * PinRecorder objects collect SCLK and CS edges to compare with computed times.
 */
#include "devices/spi.hpp"

#include <gtest/gtest.h>

#include "rig.hpp"

namespace velmor::test {
namespace {

// Register bits as literal values, apart from the generated constants the models use, so that
// a slip in those shows here.
constexpr int SPI0_IRQn = 18;
constexpr std::uint16_t SPICON_RFLUSH_EN = 0x1000;
constexpr std::uint16_t SPISTA_TX = 0x0020;
constexpr std::uint16_t SPISTA_RXFSTA_MSK = 0x0700;
constexpr std::uint16_t SPISTA_RXFSTA_ONEBYTE = 0x0100;
constexpr std::uint16_t SPICON_ENABLE_EN = 0x0001;
constexpr std::uint16_t SPICON_MASEN_EN = 0x0002;
constexpr std::uint16_t SPICON_TIM_TXWR = 0x0040;
constexpr std::uint16_t SPICON_CON_EN = 0x0800;
constexpr std::uint16_t SPICON_CPOL_HIGH = 0x0008;
constexpr std::uint16_t SPICON_CPHA_SAMPLETRAILING = 0x0004;
constexpr std::uint16_t SPICON_LSB_EN = 0x0020;
constexpr std::uint16_t SPISTA_TX_SET = 0x0020;
constexpr std::uint16_t SPISTA_RXFSTA_FOURBYTES = 0x0400;
constexpr std::uint16_t SPISTA_RXOF = 0x0080;
constexpr std::uint16_t SPISTA_RXFSTA_THREEBYTES = 0x0300;
// The transmit count starts at bit 1 and the receive count at bit 8, so one byte reads as 0x0002
// here but as 0x0100 in RXFSTA.
constexpr std::uint16_t SPISTA_TXFSTA_MSK = 0x000E;
constexpr std::uint16_t SPISTA_TXFSTA_ONEBYTE = 0x0002;
constexpr std::uint16_t SPISTA_RXFSTA_TWOBYTES = 0x0200;
constexpr std::uint16_t SPICON_LOOPBACK_EN = 0x0400;
constexpr std::uint16_t SPISTA_RX = 0x0040;
constexpr std::uint16_t SPISTA_RXS = 0x0800;
constexpr int SPICON_MOD_POS = 14;

constexpr std::uint32_t kSta = 0x00;  // SPISTA
constexpr std::uint32_t kRx = 0x04;   // SPIRX
constexpr std::uint32_t kTx = 0x08;   // SPITX
constexpr std::uint32_t kDiv = 0x0C;  // SPIDIV
constexpr std::uint32_t kCon = 0x10;  // SPICON

constexpr PinId kMiso{1, 4}, kSclk{1, 5}, kMosi{1, 6}, kCs{1, 7};

// SPI0 with its pins given to it on port 1 and the divider the board uses (DIV 7: 1 MHz).
struct SpiRig : Rig {
  // Built after the Rig base and destroyed before it, so the scheduler, pins and clocks it is
  // given outlive it.
  Spi spi{0, scheduler, irq, mux, clocks};
  SpiRig() {
    // Two bits per pin: 0xAA00 puts the value 2 in the fields of pins 4 to 7, the four pins named
    // above.
    gp1.write(0x00 /* GPCON */, 2, 0xAA00);
    spi.write(kDiv, 2, 7);
  }
  // Exchanges one byte and returns the one received. SPICON must already enable a master that
  // starts on SPITX writes, otherwise no byte arrives and the count check below fails.
  std::uint8_t transfer(std::uint8_t out) {
    // Bytes left from earlier transfers would spoil the count of exactly one checked below. Both
    // writes read SPICON back first, so the mode and bit order chosen by the test survive the
    // flush pulse.
    spi.write(kCon, 2, spi.read(kCon, 2) | SPICON_RFLUSH_EN);
    spi.write(kCon, 2, spi.read(kCon, 2) & ~SPICON_RFLUSH_EN);
    spi.write(kTx, 1, out);
    // The limit is far above the 128 ticks a byte takes at DIV 7; it stops a transfer that never
    // starts from hanging the test.
    EXPECT_TRUE(run_until_true([&] { return !(spi.read(kSta, 2) & SPISTA_TX); }, 100000));
    EXPECT_EQ(spi.read(kSta, 2) & SPISTA_RXFSTA_MSK, SPISTA_RXFSTA_ONEBYTE);
    return static_cast<std::uint8_t>(spi.read(kRx, 1));
  }
};

// A slave of the given mode that shifts a bit stream out on MISO, most significant bit of
// `word` first, and records what it samples on MOSI. It changes MISO on its shift edges and
// samples on the others, as the mode prescribes.
struct TestSlave {
  TestSlave(Pins& pins, bool cpol, bool cpha, std::uint32_t word, int bits)
      : pins_(pins), cpol_(cpol), cpha_(cpha), word_(word), bits_(bits) {
    // The callback holds this object's address, so a slave must stay where it was built. The
    // destructor removes the callback, which requires the pins to outlive the slave.
    handle_ = pins_.watch([this](PinId p, bool level, PinTime) { on_pin(p, level); });
  }
  ~TestSlave() { pins_.unwatch(handle_); }
  void on_pin(PinId p, bool level) {
    if (p == kCs && !level && !cpha_) present();  // CPHA 0: first bit out before the first edge
    // Clock changes while CS is high are not part of a transfer, such as SCLK going to its high
    // idle level when CPOL is set.
    if (p != kSclk || pins_.level(kCs)) return;
    // The leading edge moves SCLK away from its idle level. With CPOL 1 that is the falling edge:
    // level 0 differs from cpol_ 1.
    const bool leading = level != cpol_;
    // CPHA 1 shifts on leading and samples on trailing edges, CPHA 0 the other way round.
    // Comparing the two flags covers both: they are equal on exactly the shift edges.
    if (leading == cpha_) {
      // CPHA 0 presents a byte's first bit when CS falls, so not on the byte's last edge.
      if (cpha_ || mosi.size() % 8 != 0) present();
    } else {
      mosi.push_back(pins_.level(kMosi));
    }
  }
  void present() {
    // The range test comes first because the shift count would turn negative past the end of the
    // word; from there on the slave sends zeros. For 0x123456 with 24 bits, next_ = 3 shifts by 20
    // and gives 1, the first set bit of 0x12.
    const bool bit = next_ < bits_ && ((word_ >> (bits_ - 1 - next_)) & 1);
    ++next_;
    pins_.drive_external(kMiso, bit);
  }
  Pins& pins_;
  bool cpol_, cpha_;
  std::uint32_t word_;
  int bits_;
  int next_ = 0;
  int handle_ = 0;
  std::vector<bool> mosi;
};

// Moves bit i to bit 7 - i, so 0x12 (0001 0010) becomes 0x48 (0100 1000).
std::uint8_t reverse(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
  return r;
}

struct ModeCase {
  bool cpol, cpha, lsb;
};

class SpiModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SpiModes, KnownWordInThreeTransfersWithEdgesAndBitOrder) {
  const auto [cpol, cpha, lsb] = GetParam();
  SpiRig rig;
  // The slave sends the same wire bits whatever the controller's bit order, so LSB-first cases
  // must receive each byte mirrored.
  TestSlave slave(rig.pins, cpol, cpha, 0x123456, 24);
  std::uint16_t con = SPICON_ENABLE_EN | SPICON_MASEN_EN | SPICON_TIM_TXWR | SPICON_CON_EN;
  if (cpol) con |= SPICON_CPOL_HIGH;
  if (cpha) con |= SPICON_CPHA_SAMPLETRAILING;
  if (lsb) con |= SPICON_LSB_EN;
  rig.spi.write(kCon, 2, con);
  EXPECT_EQ(rig.pins.level(kSclk), cpol) << "SCLK idles at CPOL";
  EXPECT_TRUE(rig.pins.level(kCs));

  // Attached after SPICON is written, so the move of SCLK to a high idle level is not counted
  // among the edges of the transfers.
  PinRecorder sclk(rig.pins, kSclk);
  // 0x0F tells the bit orders apart, as it goes out as 0xF0 when LSB comes first; 0x81 and 0x42
  // read the same both ways.
  const std::uint8_t sent[3] = {0x81, 0x42, 0x0F};
  std::uint8_t got[3];
  for (int i = 0; i < 3; ++i) got[i] = rig.transfer(sent[i]);

  const std::uint8_t expected[3] = {0x12, 0x34, 0x56};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i], lsb ? reverse(expected[i]) : expected[i]) << "byte " << i;
  }
  // What the slave saw on MOSI, 24 bits in wire order.
  ASSERT_EQ(slave.mosi.size(), 24u);
  for (int i = 0; i < 3; ++i) {
    std::uint8_t byte = 0;
    for (int b = 0; b < 8; ++b) byte = static_cast<std::uint8_t>(byte << 1 | slave.mosi[8 * i + b]);
    EXPECT_EQ(byte, lsb ? reverse(sent[i]) : sent[i]) << "MOSI byte " << i;
  }
  // Three bytes of eight bits with two edges each make 48; a stray edge between bytes would show
  // here.
  EXPECT_EQ(sclk.edges.size(), 48u);
  EXPECT_EQ(rig.pins.level(kSclk), cpol);
}

// The four clock modes run MSB first, and LSB first is added once for each CPHA value.
INSTANTIATE_TEST_SUITE_P(AllModes, SpiModes,
                         ::testing::Values(ModeCase{false, false, false},
                                           ModeCase{false, true, false},
                                           ModeCase{true, false, false},
                                           ModeCase{true, true, false}, ModeCase{false, true, true},
                                           ModeCase{true, false, true}));

TEST(Spi, TxClearsAndRxfstaReachesOneByteExactlyWhenTheLastBitHasGone) {
  SpiRig rig;
  // 0x0847 is ENABLE, MASEN, CPHA, TIM_TXWR and CON together, with CPOL 0 and MSB first.
  rig.spi.write(kCon, 2, 0x0847);
  PinRecorder sclk(rig.pins, kSclk);
  PinRecorder cs(rig.pins, kCs);
  const Tick start = rig.scheduler.now();
  rig.spi.write(kTx, 1, 0x00);
  // Comparing the whole register also shows that the transmit count is 0: the byte has already
  // left the FIFO for the shifter.
  EXPECT_EQ(rig.spi.read(kSta, 2), SPISTA_TX_SET);
  EXPECT_FALSE(rig.pins.level(kCs));
  rig.run_until(start + 127);
  EXPECT_EQ(rig.spi.read(kSta, 2), SPISTA_TX_SET) << "still shifting";
  rig.run_until(start + 128);  // 16 half periods of 8 ticks: 8 us at 1 MHz
  const std::uint16_t st = static_cast<std::uint16_t>(rig.spi.read(kSta, 2));
  EXPECT_EQ(st & SPISTA_TX, 0u);
  EXPECT_EQ(st & SPISTA_RXFSTA_MSK, SPISTA_RXFSTA_ONEBYTE);
  EXPECT_TRUE(rig.pins.level(kCs));
  ASSERT_EQ(sclk.edges.size(), 16u);
  EXPECT_EQ(sclk.edges.front().when, start + 8);
  EXPECT_TRUE(sclk.edges.front().level) << "CPOL 0: the first edge rises";
  EXPECT_EQ(sclk.edges.back().when, start + 128);
}

TEST(Spi, BitRateFollowsTheSpiClockDivider) {
  SpiRig rig;
  rig.clocks.write(0x04 /* CLKCON1 */, 2, 0x0002);  // SPI0 clock / 4
  rig.spi.write(kCon, 2, 0x0847);
  // The 8 ticks of DIV 7 become 32 with the SPI clock divided by 4, so a byte takes 16 x 32 = 512
  // ticks.
  EXPECT_EQ(rig.spi.half_period(), 32u);
  const Tick start = rig.scheduler.now();
  rig.spi.write(kTx, 1, 0x00);
  // This stops at the event that ends the transfer, so the time difference below is exact; a fixed
  // run would overshoot.
  EXPECT_TRUE(rig.run_until_true([&] { return !rig.spi.transferring(); }, 10000));
  EXPECT_EQ(rig.scheduler.now() - start, 16u * 32u);
}

TEST(Spi, ReceiveFifoCountsFourBytesFlagsOverflowAndFlushes) {
  SpiRig rig;
  rig.spi.write(kCon, 2, 0x0847);
  // Five bytes are one more than the FIFO holds. Each gets 200 ticks, enough for its 128-tick
  // transfer, so they arrive one after the other.
  for (int i = 0; i < 5; ++i) {
    rig.spi.write(kTx, 1, 0x00);
    rig.run_for(200);
  }
  // peek leaves RXOF set, so its clearing by the read further down can be seen separately.
  std::uint16_t st = static_cast<std::uint16_t>(rig.spi.peek(kSta, 2));
  EXPECT_EQ(st & SPISTA_RXFSTA_MSK, SPISTA_RXFSTA_FOURBYTES);
  EXPECT_TRUE(st & SPISTA_RXOF);
  EXPECT_TRUE(rig.irq.level[SPI0_IRQn]);
  rig.spi.read(kSta, 2);
  EXPECT_FALSE(rig.spi.peek(kSta, 2) & SPISTA_RXOF) << "RXOF clears when SPISTA is read";
  rig.spi.read(kRx, 1);
  EXPECT_EQ(rig.spi.peek(kSta, 2) & SPISTA_RXFSTA_MSK, SPISTA_RXFSTA_THREEBYTES);
  // The flush pulse of SpiFifoFlush: set, then clear RFLUSH.
  rig.spi.write(kCon, 2, 0x1847);
  rig.spi.write(kCon, 2, 0x0847);
  EXPECT_EQ(rig.spi.peek(kSta, 2), 0u);
  EXPECT_FALSE(rig.irq.level[SPI0_IRQn]);
}

// MOD sets the receive threshold, MOD + 1 bytes: RX is set from the threshold on, RXS only
// above it.
struct ThresholdCase {
  unsigned mod, received;
  bool rx, rxs;
  // GoogleTest finds this by argument-dependent lookup and prints it for a failing case instead of
  // the raw bytes.
  friend void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << "MOD " << c.mod << ", " << c.received << " bytes received";
  }
};

class SpiReceiveThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(SpiReceiveThreshold, RxFromTheThresholdRxsAboveIt) {
  const ThresholdCase c = GetParam();
  SpiRig rig;
  // MOD fills bits 14 and 15, so MOD 3 adds 0xC000 to the usual setting.
  rig.spi.write(kCon, 2, 0x0847 | c.mod << SPICON_MOD_POS);
  for (unsigned i = 0; i < c.received; ++i) {
    rig.spi.write(kTx, 1, 0x00);
    rig.run_for(200);
  }
  const auto st = static_cast<std::uint16_t>(rig.spi.peek(kSta, 2));
  // The count starts at bit 8: three received bytes read as 0x0300.
  EXPECT_EQ(static_cast<unsigned>(st & SPISTA_RXFSTA_MSK), c.received << 8);
  EXPECT_EQ((st & SPISTA_RX) != 0, c.rx);
  EXPECT_EQ((st & SPISTA_RXS) != 0, c.rxs);
}

// MOD 3 has no case above its threshold, because that would take a fifth byte and the FIFO holds
// four.
INSTANTIATE_TEST_SUITE_P(
    ModAndFill, SpiReceiveThreshold,
    ::testing::Values(ThresholdCase{0, 0, false, false}, ThresholdCase{0, 1, true, false},
                      ThresholdCase{0, 2, true, true}, ThresholdCase{1, 1, false, false},
                      ThresholdCase{1, 2, true, false}, ThresholdCase{1, 3, true, true},
                      ThresholdCase{2, 2, false, false}, ThresholdCase{2, 3, true, false},
                      ThresholdCase{2, 4, true, true}, ThresholdCase{3, 3, false, false},
                      ThresholdCase{3, 4, true, false}),
    [](const auto& info) {
      // GoogleTest needs unique names made of letters, digits and underscores; MOD 1 with two
      // bytes gives "Mod1Holding2".
      return "Mod" + std::to_string(info.param.mod) + "Holding" +
             std::to_string(info.param.received);
    });

TEST(Spi, DisabledOrUnclockedControllerTransfersNothing) {
  struct Case {
    const char* what;
    std::uint16_t con;
    std::uint16_t clkdis;
  };
  // Each case differs from a working setup in one bit: 0x0846 lacks ENABLE, 0x0845 lacks MASEN,
  // and 0x0075 sets CLKDIS bit 0, which gates the SPI0 clock.
  for (auto c : {Case{"disabled", 0x0846, 0x0074}, Case{"not master", 0x0845, 0x0074},
                 Case{"clock gated", 0x0847, 0x0075}}) {
    SCOPED_TRACE(c.what);
    SpiRig rig;
    rig.clocks.write(0x2C /* CLKDIS */, 2, c.clkdis);
    rig.spi.write(kCon, 2, c.con);
    PinRecorder sclk(rig.pins, kSclk);
    rig.spi.write(kTx, 1, 0x55);
    rig.run_for(10000);
    EXPECT_TRUE(sclk.edges.empty());
    EXPECT_EQ(rig.spi.read(kSta, 2) & SPISTA_RXFSTA_MSK, 0u);
    EXPECT_EQ(rig.spi.transfers(), 0u);
  }
}

TEST(Spi, GatingTheClockMidTransferAbandonsIt) {
  SpiRig rig;
  rig.spi.write(kCon, 2, 0x0847);
  rig.spi.write(kTx, 1, 0xFF);
  // Five half periods of 8 ticks: the fifth edge has just raised SCLK, so the low level checked
  // below proves that gating returns it to idle.
  rig.run_for(40);
  rig.clocks.write(0x2C /* CLKDIS */, 2, 0x0075);
  EXPECT_FALSE(rig.spi.transferring());
  EXPECT_FALSE(rig.pins.level(kSclk));
  EXPECT_TRUE(rig.pins.level(kCs));
  // Longer than the rest of the byte would have taken, so an edge event left in the scheduler
  // could still complete it and would be noticed.
  rig.run_for(1000);
  EXPECT_EQ(rig.spi.read(kSta, 2) & SPISTA_RXFSTA_MSK, 0u);
}

TEST(Spi, ChipSelectStaysLowBetweenQueuedBytesOnlyInContinuousMode) {
  for (bool continuous : {true, false}) {
    SCOPED_TRACE(continuous);
    SpiRig rig;
    // The two settings differ in the CON bit alone.
    rig.spi.write(kCon, 2, continuous ? 0x0847 : 0x0047);
    PinRecorder cs(rig.pins, kCs);
    rig.spi.write(kTx, 1, 0x01);
    rig.spi.write(kTx, 1, 0x02);
    // The first byte went straight to the shifter, so just the second is counted as waiting.
    EXPECT_EQ(rig.spi.read(kSta, 2) & SPISTA_TXFSTA_MSK, SPISTA_TXFSTA_ONEBYTE);
    rig.run_for(1000);
    EXPECT_EQ(rig.spi.read(kSta, 2) & SPISTA_RXFSTA_MSK, SPISTA_RXFSTA_TWOBYTES);
    if (continuous) {
      ASSERT_EQ(cs.edges.size(), 2u);
      // Two bytes of 128 ticks without a gap. Without CON, CS rises after the first 128 ticks and
      // falls again 8 ticks later.
      EXPECT_EQ(cs.edges[1].when - cs.edges[0].when, 256u) << "one low pulse over both bytes";
    } else {
      ASSERT_EQ(cs.edges.size(), 4u);
      EXPECT_EQ(cs.edges[1].when - cs.edges[0].when, 128u);
      EXPECT_EQ(cs.edges[2].when - cs.edges[1].when, 8u) << "high for half a clock period";
    }
  }
}

TEST(Spi, ResetValuesAndResetStopsATransfer) {
  SpiRig rig;
  Spi fresh{1, rig.scheduler, rig.irq, rig.mux, rig.clocks};
  // SPIRX is read one byte wide, the other registers two.
  for (std::uint32_t off : {kSta, kRx, kDiv, kCon, std::uint32_t{0x14}, std::uint32_t{0x18}}) {
    EXPECT_EQ(fresh.read(off, off == kRx ? 1 : 2), 0u) << off;
  }
  rig.spi.write(kCon, 2, 0x0847);
  rig.spi.write(kTx, 1, 0xFF);
  rig.run_for(40);
  rig.spi.reset();
  EXPECT_FALSE(rig.spi.transferring());
  EXPECT_EQ(rig.spi.read(kDiv, 2), 0u);
  EXPECT_EQ(rig.spi.read(kCon, 2), 0u);
  rig.run_for(1000);
  EXPECT_EQ(rig.spi.read(kSta, 2), 0u);
}

}  // namespace
}  // namespace velmor::test

namespace velmor::test {
namespace {

TEST(Spi, LoopbackReceivesWhatItSendsAndTimRxrdStartsATransferOnASpirxRead) {
  SpiRig rig;
  // With MISO held low, a controller that ignored loopback would receive 0x00 instead of 0xC5.
  rig.pins.drive_external(kMiso, false);
  rig.spi.write(kCon, 2, 0x0847 | SPICON_LOOPBACK_EN);
  EXPECT_EQ(rig.transfer(0xC5), 0xC5);

  rig.spi.write(kCon, 2, 0x0807);  // TIM_RXRD: SPITX only queues
  rig.spi.write(kTx, 1, 0x3A);
  rig.run_for(1000);
  // The one transfer counted is the loopback byte; 0x3A is still queued although 1000 ticks have
  // passed.
  EXPECT_EQ(rig.spi.transfers(), 1u);
  rig.spi.read(kRx, 1);  // starts the transfer of the queued byte
  EXPECT_TRUE(rig.spi.transferring());
  rig.run_for(1000);
  EXPECT_EQ(rig.spi.transfers(), 2u);
  EXPECT_EQ(rig.spi.peek(kSta, 2) & SPISTA_RXFSTA_MSK, SPISTA_RXFSTA_ONEBYTE);
}

}  // namespace
}  // namespace velmor::test
