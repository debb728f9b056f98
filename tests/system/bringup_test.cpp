// Bring-up from power-on reset: every register write main makes before its first
// conversion, in order, and no other.
#include <gtest/gtest.h>

#include "harness/call.hpp"
#include "harness/register_file.hpp"
#include "system/bus_log.hpp"
#include "system/firmware_images.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::systest {
namespace {

struct Write {
  const char* peripheral;
  const char* reg;
  std::uint32_t value;
};

constexpr Write kBringUpWrites[] = {
    // Watchdog and clocks
    {"WDT", "T3CON", 0x0062},
    {"CLKCTL", "CLKDIS", 0x0074},
    {"CLKCTL", "CLKCON0", 0x0000},
    {"CLKCTL", "CLKSYSDIV", 0x0000},
    {"CLKCTL", "CLKCON1", 0x71C0},
    // KorlithINIT: P1.0, P1.2, P1.3 to GPIO; P0.0 input; P1.2, P1.3 outputs, then high
    {"GP1", "GPCON", 0x0000},
    {"GP1", "GPCON", 0x0000},
    {"GP1", "GPCON", 0x0000},
    {"GP0", "GPOEN", 0x00},
    {"GP1", "GPOEN", 0x04},
    {"GP1", "GPOEN", 0x0C},
    {"GP1", "GPSET", 0x0C},
    // SPI0INIT: P1.4 to P1.7 to SPI0, divider before the control word
    {"GP1", "GPCON", 0x0200},
    {"GP1", "GPCON", 0x0A00},
    {"GP1", "GPCON", 0x2A00},
    {"GP1", "GPCON", 0xAA00},
    {"SPI0", "SPIDIV", 0x0007},
    {"SPI0", "SPICON", 0x0847},
    // UARTINIT: P0.1, P0.2 to the UART, 9600 8N1, every interrupt source
    {"GP0", "GPCON", 0x003C},
    {"UART", "COMDIV", 0x0034},
    {"UART", "COMFBR", 0x8803},
    {"UART", "COMIEN", 0x00},
    {"UART", "COMLCR", 0x03},
    {"UART", "COMIEN", 0x3F},
    // The UART interrupt, and no other
    {"NVIC", "ISER0", 0x00020000},
};

TEST(BringUp, WritesTheBoardConfigurationInOrderAndNothingElse) {
  FirmwareOnBoard fw;
  ASSERT_TRUE(fw.run_to("CSmode_3Wire"));

  std::vector<std::string> expected;
  for (const auto& w : kBringUpWrites)
    expected.push_back(describe_write(w.peripheral, w.reg, w.value));
  EXPECT_EQ(writes_in(fw.take_trace()), expected);
}

// UARTINIT gives P0.1 and P0.2 to the UART and leaves every other pin of port 0 its function.
TEST(BringUp, UartInitKeepsTheFunctionsOfTheOtherPinsOfPort0) {
  RegisterFileBoard rf;
  rf.machine().load_elf(shipped_image());
  rf.machine().reset();
  rf.preset("GP0", "GPCON", 0xE4C1);  // pins 0 and 3 to 7 in functions 1, 3, 0, 1, 2, 3
  call_function(rf.machine(), "UARTINIT");
  EXPECT_EQ(rf.value("GP0", "GPCON"), 0xE4C1u | 0x003Cu);
}

}  // namespace
}  // namespace velmor::systest
