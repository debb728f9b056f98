/*
 * Drives the clock control model alone, through register reads and writes, and checks the clock
 * gates and dividers it derives from them. The core divider is also followed through a callback,
 * which tells a listener how many ticks an instruction takes.
 */
#include "devices/clock_control.hpp"

#include <gtest/gtest.h>

namespace velmor::test {
namespace {

constexpr std::uint32_t kCon0 = 0x00;     // CLKCON0
constexpr std::uint32_t kCon1 = 0x04;     // CLKCON1
constexpr std::uint32_t kDis = 0x2C;      // CLKDIS
constexpr std::uint32_t kXosc = 0x410;    // XOSCCON
constexpr std::uint32_t kSysDiv = 0x444;  // CLKSYSDIV

TEST(ClockControl, ResetValuesGateEveryPeripheralClock) {
  ClockControl cc;
  EXPECT_EQ(cc.read(kCon0, 2), 0x0000u);
  EXPECT_EQ(cc.read(kCon1, 2), 0x0000u);
  EXPECT_EQ(cc.read(kDis, 2), 0xFFFFu);
  EXPECT_EQ(cc.read(kXosc, 1), 0x00u);
  EXPECT_EQ(cc.read(kSysDiv, 2), 0x0000u);
  for (auto c : {PeripheralClock::Spi0, PeripheralClock::Spi1, PeripheralClock::Uart}) {
    EXPECT_FALSE(cc.running(c));
  }
}

TEST(ClockControl, FirmwareSettingsRunSpiAndUartUndivided) {
  ClockControl cc;
  // A set bit stops a clock. 0x0074 sets bits 2, 4, 5 and 6, and the clear bits must leave both
  // SPI clocks and the UART running.
  cc.write(kDis, 2, 0x0074);
  cc.write(kCon0, 2, 0x0000);
  cc.write(kSysDiv, 2, 0x0000);
  cc.write(kCon1, 2, 0x71C0);
  EXPECT_TRUE(cc.running(PeripheralClock::Spi0));
  EXPECT_TRUE(cc.running(PeripheralClock::Spi1));
  EXPECT_TRUE(cc.running(PeripheralClock::Uart));
  EXPECT_FALSE(cc.running(PeripheralClock::I2c));
  EXPECT_FALSE(cc.running(PeripheralClock::Timer1));
  EXPECT_EQ(cc.core_divider(), 1u);
  EXPECT_EQ(cc.spi_divider(0), 1u);
  EXPECT_EQ(cc.spi_divider(1), 1u);
  EXPECT_EQ(cc.uart_divider(), 1u);
}

TEST(ClockControl, DividersFromTheirCodesAndDiv2en) {
  ClockControl cc;
  // A three-bit code n divides by 2 to the power n, so 7 gives 128. SPI1 and SPI0 use the low two
  // fields.
  cc.write(kCon1, 2, 0x003F);  // ClkSel(7, 0, 0, 0): both SPI clocks / 128
  EXPECT_EQ(cc.spi_divider(0), 128u);
  EXPECT_EQ(cc.spi_divider(1), 128u);
  cc.write(kCon1, 2, 0x0049);  // SPI0 / 2, SPI1 / 2, I2C / 2
  EXPECT_EQ(cc.spi_divider(0), 2u);
  EXPECT_EQ(cc.spi_divider(1), 2u);
  // The UART's code sits in bits 9 to 11, so 0x0400 is code 2, a division by 4; DIV2EN then
  // doubles that to 8.
  cc.write(kCon1, 2, 0x0400);  // UART / 4
  EXPECT_EQ(cc.uart_divider(), 4u);
  cc.write(kSysDiv, 2, 0x0001);
  EXPECT_EQ(cc.uart_divider(), 8u);
  EXPECT_EQ(cc.spi_divider(0), 1u) << "DIV2EN halves the UART clock only";
}

TEST(ClockControl, CoreDividerSetsTheInstructionLength) {
  ClockControl cc;
  std::vector<unsigned> told;
  cc.on_core_clock([&](unsigned ticks) { told.push_back(ticks); });
  cc.write(kCon0, 2, 0x00FF);  // ClkCfg(7, 3, 1, 7): CD 7
  cc.write(kCon0, 2, 0x0002);
  cc.reset();
  // The leading 1 comes from registering, which reports the current length at once. Codes 7 and 2
  // then give 128 and 4, and the reset reports 1 again.
  EXPECT_EQ(told, (std::vector<unsigned>{1, 128, 4, 1}));
}

TEST(ClockControl, XoscconHoldsWhatWasWritten) {
  ClockControl cc;
  cc.write(kXosc, 1, 0x05);
  EXPECT_EQ(cc.read(kXosc, 1), 0x05u);
}

}  // namespace
}  // namespace velmor::test
