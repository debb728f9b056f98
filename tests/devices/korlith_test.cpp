#include "board/korlith.hpp"

#include <gtest/gtest.h>

#include "devices/spi.hpp"
#include "rig.hpp"

namespace velmor::test {
namespace {

// Register bits as literal values, apart from the generated constants the models use, so that
// a slip in those shows here.
constexpr std::uint16_t SPISTA_TX = 0x0020;

constexpr std::uint32_t kGpCon = 0x00;  // GPCON
constexpr std::uint32_t kGpOen = 0x04;  // GPOEN
constexpr std::uint32_t kGpSet = 0x1C;  // GPSET
constexpr std::uint32_t kGpClr = 0x20;  // GPCLR
constexpr std::uint32_t kSta = 0x00;    // SPISTA
constexpr std::uint32_t kRx = 0x04;     // SPIRX
constexpr std::uint32_t kTx = 0x08;     // SPITX
constexpr std::uint32_t kCon = 0x10;    // SPICON

// An input that converts to exactly `code`.
class CodeInput : public AnalogSource {
 public:
  CodeInput(std::uint32_t code, double vref) : volts_((code + 0.5) * vref / (1u << 18)) {}
  double volts(double) override { return volts_; }

 private:
  double volts_;
};

// The board's converter wiring with port 1 and SPI0 set up as the firmware's bring-up leaves
// them: P1.2 and P1.3 outputs high, P1.4 to P1.7 on SPI0, SPI0 master in mode 1 at 1 MHz.
struct ConverterRig : Rig {
  Spi spi{0, scheduler, irq, mux, clocks};
  Korlith adc{pins, scheduler};

  ConverterRig() {
    gp1.write(kGpOen, 1, 0x0C);
    gp1.write(kGpSet, 1, 0x0C);
    gp1.write(kGpCon, 2, 0xAA00);
    spi.write(0x0C /* SPIDIV */, 2, 0x0007);
    spi.write(kCon, 2, 0x0847);
    run_for(100);  // the conversion that raising CNV here started is over
  }
  void set_code(std::uint32_t code) {
    adc.set_input(std::make_unique<CodeInput>(code, adc.vref()));
  }

  std::uint8_t transfer() {
    spi.write(kCon, 2, spi.read(kCon, 2) | 0x1000);
    spi.write(kCon, 2, spi.read(kCon, 2) & 0xEFFF);
    spi.write(kTx, 1, 0x00);
    run_until_true([&] { return !(spi.read(kSta, 2) & SPISTA_TX); }, 100000);
    run_until_true([&] { return (spi.read(kSta, 2) & 0x0100) == 0x0100; }, 100000);
    return static_cast<std::uint8_t>(spi.read(kRx, 1));
  }

  // The read sequence of the firmware with the CNV pulse and the pause after it as given.
  std::array<std::uint8_t, 3> read(Tick pulse, Tick pause = 0) {
    gp1.write(kGpSet, 1, 0x04);
    gp1.write(kGpClr, 1, 0x08);
    gp1.write(kGpSet, 1, 0x08);
    run_for(pulse);
    gp1.write(kGpClr, 1, 0x08);
    run_for(pause);
    std::array<std::uint8_t, 3> bytes{};
    for (auto& b : bytes) b = transfer();
    gp1.write(kGpSet, 1, 0x08);
    return bytes;
  }
};

std::uint32_t assemble(const std::array<std::uint8_t, 3>& b) {
  return ((b[0] << 16 | b[1] << 8 | (b[2] & 0xC0)) >> 6) & 0x3FFFF;
}

TEST(Korlith, CodesComeOutMsbFirstWithZerosAfterThe18thBit) {
  struct Case {
    std::uint32_t code;
    std::array<std::uint8_t, 3> bytes;
  };
  for (auto [code, bytes] :
       {Case{0x00001, {0x00, 0x00, 0x40}}, Case{0x294F3, {0xA5, 0x3C, 0xC0}},
        Case{0x048D1, {0x12, 0x34, 0x40}}, Case{0x3FFFF, {0xFF, 0xFF, 0xC0}},
        Case{0x00000, {0x00, 0x00, 0x00}}, Case{0x20001, {0x80, 0x00, 0x40}}}) {
    SCOPED_TRACE(code);
    ConverterRig rig;
    rig.set_code(code);
    const auto got = rig.read(Korlith::kConversionTime);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(assemble(got), code);
    EXPECT_EQ(rig.adc.timing_violations(), 0u);
  }
}

TEST(Korlith, ReadStartingBeforeTheConversionEndsIsLateByOneBitAndCounted) {
  ConverterRig rig;
  rig.set_code(0x00001);
  // CNV high for 5 ticks: the first falling SCK edge comes 21 ticks after the rising CNV edge,
  // before the 35-tick conversion has ended; SDO is not driven yet and the pull-up gives a 1.
  const auto got = rig.read(5);
  EXPECT_EQ(got, (std::array<std::uint8_t, 3>{0x80, 0x00, 0x20}));
  EXPECT_EQ(rig.adc.timing_violations(), 1u);
  // A read that waits long enough is clean again.
  EXPECT_EQ(assemble(rig.read(Korlith::kConversionTime)), 1u);
  EXPECT_EQ(rig.adc.timing_violations(), 1u);
}

TEST(Korlith, ClockingMayStartAsSoonAsTheConversionHasEndedEvenIfCnvFellEarly) {
  ConverterRig rig;
  rig.set_code(0x294F3);
  // CNV falls after 5 ticks; the first falling SCK edge is 16 ticks after the transfer starts.
  EXPECT_EQ(assemble(rig.read(5, Korlith::kConversionTime - 5 - 16)), 0x294F3u);
  EXPECT_EQ(rig.adc.timing_violations(), 0u);
}

TEST(Korlith, SdiLowAtTheRisingCnvEdgeSelectsChainModeAndCountsAViolation) {
  ConverterRig rig;
  rig.set_code(0x294F3);
  rig.gp1.write(kGpClr, 1, 0x04);  // SDI low
  rig.gp1.write(kGpClr, 1, 0x08);
  rig.gp1.write(kGpSet, 1, 0x08);
  rig.run_for(40);
  rig.gp1.write(kGpClr, 1, 0x08);
  rig.gp1.write(kGpSet, 1, 0x04);  // SDI high during the read: chained in after the code
  std::array<std::uint8_t, 3> got{};
  for (auto& b : got) b = rig.transfer();
  EXPECT_EQ(got, (std::array<std::uint8_t, 3>{0xA5, 0x3C, 0xFF}));
  EXPECT_EQ(rig.adc.timing_violations(), 1u);
}

TEST(Korlith, SamplesTheInputAtTheRisingCnvEdgeAndReportsConversionsAndReads) {
  ConverterRig rig;
  rig.adc.set_input(parse_input_source("ramp:0:0x3FFFF:1s", rig.adc.vref(), 0));
  std::vector<std::pair<std::uint32_t, Tick>> reads;
  rig.adc.on_read([&](std::uint32_t code, Tick when) { reads.emplace_back(code, when); });
  const std::uint64_t before = rig.adc.conversions();
  rig.run_until(milliseconds(250));
  const std::uint32_t code = assemble(rig.read(40));
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].first, code);
  EXPECT_EQ(reads[0].second, milliseconds(250));
  EXPECT_NEAR(code, 0x10000, 2);
  // The rising edge that starts the conversion and the one that ends the read.
  EXPECT_EQ(rig.adc.conversions() - before, 2u);
  EXPECT_EQ(rig.adc.reads(), 1u);
}

TEST(Korlith, SdoIsDrivenOnlyWhileCnvIsLowAfterAConversion) {
  ConverterRig rig;
  rig.set_code(0x3FFFF);
  EXPECT_FALSE(rig.pins.external_drive(Korlith::kSdo).has_value());
  rig.gp1.write(kGpClr, 1, 0x08);
  rig.gp1.write(kGpSet, 1, 0x08);
  rig.run_for(40);
  EXPECT_FALSE(rig.pins.external_drive(Korlith::kSdo).has_value());
  rig.gp1.write(kGpClr, 1, 0x08);
  rig.run_for(1);  // the output delay
  EXPECT_EQ(rig.pins.external_drive(Korlith::kSdo), std::optional<bool>(true));
  rig.gp1.write(kGpSet, 1, 0x08);
  rig.run_for(1);
  EXPECT_FALSE(rig.pins.external_drive(Korlith::kSdo).has_value());
}

// SDO changes the output delay after each falling SCK edge, and whatever looks at the pin in
// the tick of the edge still sees the bit held through it.
TEST(Korlith, SdoMovesItsOutputDelayAfterTheFallingSckEdge) {
  ConverterRig rig;
  rig.set_code(0x2AAAA);
  std::vector<PinTime> sck_falls, sdo_changes;
  std::vector<bool> sdo_at_falls;
  rig.pins.watch([&](PinId pin, bool level, PinTime when) {
    if (pin == Korlith::kSck && !level) {
      sck_falls.push_back(when);
      sdo_at_falls.push_back(rig.pins.level(Korlith::kSdo));
    }
    if (pin == Korlith::kSdo) sdo_changes.push_back(when);
  });
  EXPECT_EQ(assemble(rig.read(Korlith::kConversionTime)), 0x2AAAAu);
  // 0x2AAAA alternates 1 and 0 from its MSB, which the pull-up's level already shows: each of
  // the first 17 falling edges moves SDO.
  ASSERT_GE(sck_falls.size(), 17u);
  ASSERT_GE(sdo_changes.size(), 17u);
  for (int k = 0; k < 17; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sdo_changes[k], (PinTime{sck_falls[k].tick, Korlith::kOutputDelayPs}));
    EXPECT_EQ(sdo_at_falls[k], k % 2 == 0) << "the bit before the edge";
  }
}

TEST(Korlith, CodeIsStraightBinaryClippedAtBothEnds) {
  Scheduler s;
  Pins pins(s);
  Korlith adc(pins, s);
  adc.set_vref(4.096);
  struct Case {
    double volts;
    std::uint32_t code;
  };
  for (auto [v, code] :
       {Case{-0.5, 0}, Case{0.0, 0}, Case{4.096 / 262144 * 1.5, 1}, Case{2.048, 0x20000},
        Case{4.0959999, 0x3FFFF}, Case{4.096, 0x3FFFF}, Case{9.0, 0x3FFFF}}) {
    EXPECT_EQ(adc.code_for(v), code) << v;
  }
}

}  // namespace
}  // namespace velmor::test
