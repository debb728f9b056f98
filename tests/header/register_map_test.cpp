// The emulator's register map, its register header and the device header come out of different
// paths of the generator; here the compiler's view of the device header (offsetof, sizeof, _RVAL)
// is held against every register of the map and of the emulator's header, and the map's look-ups
// are checked.
#include "regmap/register_map.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Velmor.h"
#include "regmap/registers.hpp"

namespace {

using velmor::regmap::Access;
using velmor::regmap::find_peripheral;
using velmor::regmap::find_register;
using velmor::regmap::peripheral_at;
using velmor::regmap::peripherals;

// Cross-checks three descriptions of the same registers: the device header as the compiler sees
// it, the constants of the emulator's header, and the register map searched at run time. Macros
// gather the first two into tables, and the tests look each row up in the map by name and compare.
// Equal totals then show that the map holds nothing extra. The remaining tests probe the look-ups
// by address, offset and direction at their edges.
struct HeaderRegister {
  std::string_view instance;
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  std::uint32_t reset;
  std::uint32_t host_offset;  // as the emulator's header gives them
  std::uint32_t host_reset;
};

// rval is used twice, once as the device header's constant and once qualified with velmor::reg, so
// the same name must exist in both headers. The offset constant is named after the register alone,
// so GPCON_OFFSET serves all three ports.
#define REG(inst, type, member, rval)                                   \
  HeaderRegister {                                                      \
#inst, #member, offsetof(type, member), sizeof(type::member), rval, \
        velmor::reg::member##_OFFSET, velmor::reg::rval                 \
  }
// Each port brings its own reset constants, because ports can differ. The port number goes inside
// the name: register GPPUL of port 1 resets to GP1PUL_RVAL.
#define GPIO_PORT(n)                                        \
  REG(GP##n, QEL_GPIO_TypeDef, GPCON, GP##n##CON_RVAL),     \
      REG(GP##n, QEL_GPIO_TypeDef, GPOEN, GP##n##OEN_RVAL), \
      REG(GP##n, QEL_GPIO_TypeDef, GPPUL, GP##n##PUL_RVAL), \
      REG(GP##n, QEL_GPIO_TypeDef, GPOCE, GP##n##OCE_RVAL), \
      REG(GP##n, QEL_GPIO_TypeDef, GPIN, GP##n##IN_RVAL),   \
      REG(GP##n, QEL_GPIO_TypeDef, GPOUT, GP##n##OUT_RVAL), \
      REG(GP##n, QEL_GPIO_TypeDef, GPSET, GP##n##SET_RVAL), \
      REG(GP##n, QEL_GPIO_TypeDef, GPCLR, GP##n##CLR_RVAL), \
      REG(GP##n, QEL_GPIO_TypeDef, GPTGL, GP##n##TGL_RVAL)
#define SPI_CONTROLLER(n)                                     \
  REG(SPI##n, QEL_SPI_TypeDef, SPISTA, SPI##n##STA_RVAL),     \
      REG(SPI##n, QEL_SPI_TypeDef, SPIRX, SPI##n##RX_RVAL),   \
      REG(SPI##n, QEL_SPI_TypeDef, SPITX, SPI##n##TX_RVAL),   \
      REG(SPI##n, QEL_SPI_TypeDef, SPIDIV, SPI##n##DIV_RVAL), \
      REG(SPI##n, QEL_SPI_TypeDef, SPICON, SPI##n##CON_RVAL), \
      REG(SPI##n, QEL_SPI_TypeDef, SPIDMA, SPI##n##DMA_RVAL), \
      REG(SPI##n, QEL_SPI_TypeDef, SPICNT, SPI##n##CNT_RVAL)
// Blocks with a single instance have no number in their names, so the reset constant is just the
// register's name with _RVAL added.
#define UART_REG(member) REG(UART, QEL_UART_TypeDef, member, member##_RVAL)
#define CLK_REG(member) REG(CLKCTL, QEL_CLKCTL_TypeDef, member, member##_RVAL)
#define WDT_REG(member) REG(WDT, QEL_WDT_TypeDef, member, member##_RVAL)

// Three ports of 9 registers, two SPI controllers of 7, 11 for the UART and 5 each for clock
// control and watchdog make 62 rows. A register added to the map needs a row here, or the count in
// HasNothingTheHeaderLacks fails.
const HeaderRegister kHeaderRegisters[] = {
    GPIO_PORT(0),       GPIO_PORT(1),     GPIO_PORT(2),     SPI_CONTROLLER(0), SPI_CONTROLLER(1),
    UART_REG(COMTX),    UART_REG(COMRX),  UART_REG(COMIEN), UART_REG(COMIIR),  UART_REG(COMLCR),
    UART_REG(COMMCR),   UART_REG(COMLSR), UART_REG(COMMSR), UART_REG(COMFBR),  UART_REG(COMDIV),
    UART_REG(COMCON),   CLK_REG(CLKCON0), CLK_REG(CLKCON1), CLK_REG(CLKDIS),   CLK_REG(XOSCCON),
    CLK_REG(CLKSYSDIV), WDT_REG(T3LD),    WDT_REG(T3VAL),   WDT_REG(T3CON),    WDT_REG(T3CLRI),
    WDT_REG(T3STA),
};

struct HeaderBlock {
  std::string_view instance;
  // The kind of block, shared by its instances: GP0, GP1 and GP2 are all GPIO.
  std::string_view group;
  std::uint32_t base;
  std::uint32_t host_base;  // as the emulator's header gives it
};

const HeaderBlock kHeaderBlocks[] = {
    {"GP0", "GPIO", QEL_GP0_ADDR, velmor::reg::GP0_BASE},
    {"GP1", "GPIO", QEL_GP1_ADDR, velmor::reg::GP1_BASE},
    {"GP2", "GPIO", QEL_GP2_ADDR, velmor::reg::GP2_BASE},
    {"SPI0", "SPI", QEL_SPI0_ADDR, velmor::reg::SPI0_BASE},
    {"SPI1", "SPI", QEL_SPI1_ADDR, velmor::reg::SPI1_BASE},
    {"UART", "UART", QEL_UART_ADDR, velmor::reg::UART_BASE},
    {"CLKCTL", "CLKCTL", QEL_CLKCTL_ADDR, velmor::reg::CLKCTL_BASE},
    {"WDT", "WDT", QEL_WDT_ADDR, velmor::reg::WDT_BASE},
};

TEST(RegisterMap, EveryRegisterAgreesWithTheHeader) {
  for (const HeaderRegister& h : kHeaderRegisters) {
    SCOPED_TRACE(std::string(h.instance) + "." + std::string(h.name));
    const auto* p = find_peripheral(h.instance);
    // A missing entry has to end the test here, since the pointer is dereferenced next.
    ASSERT_NE(p, nullptr);
    const auto* r = find_register(*p, h.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->offset, h.offset);
    EXPECT_EQ(r->width, h.width);
    EXPECT_EQ(r->reset, h.reset);
    EXPECT_EQ(h.host_offset, h.offset);
    EXPECT_EQ(h.host_reset, h.reset);
  }
}

// Every row is already found by name, so equal totals leave no room for an unlisted block or
// register.
TEST(RegisterMap, HasNothingTheHeaderLacks) {
  ASSERT_EQ(peripherals().size(), std::size(kHeaderBlocks));
  std::size_t registers = 0;
  for (const HeaderBlock& b : kHeaderBlocks) {
    SCOPED_TRACE(std::string(b.instance));
    const auto* p = find_peripheral(b.instance);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->group, b.group);
    EXPECT_EQ(p->base, b.base);
    EXPECT_EQ(b.host_base, b.base);
    registers += p->registers.size();
  }
  EXPECT_EQ(registers, std::size(kHeaderRegisters));
}

// A block decodes from its base to the end of its last register.
TEST(RegisterMap, FindsTheBlockOfAnAddress) {
  struct Case {
    std::uint32_t address;
    const char* peripheral;  // nullptr: no block there
  };
  // The pairs sit on either side of a block's end. GPTGL, one byte at 0x24, makes 0x40006024 the
  // last address of GP0, and 0x40006025 is outside although the padded struct is 0x26 bytes long.
  // SPICNT, two bytes at 0x18, makes 0x40004019 the last of SPI0.
  const Case cases[] = {
      {0x40006000, "GP0"},  {0x40006024, "GP0"},   {0x40006025, nullptr},  {0x40006030, "GP1"},
      {0x40006084, "GP2"},  {0x40004019, "SPI0"},  {0x4000401A, nullptr},  {0x40004400, "SPI1"},
      {0x40005030, "UART"}, {0x40005031, nullptr}, {0x40002445, "CLKCTL"}, {0x40002446, nullptr},
      {0x40002599, "WDT"},  {0x4000259A, nullptr}, {0x3FFFFFFF, nullptr},  {0x40000000, nullptr},
  };
  for (const Case& c : cases) {
    const auto* p = peripheral_at(c.address);
    EXPECT_EQ(p ? p->name : "none", c.peripheral ? c.peripheral : "none") << std::hex << c.address;
  }
}

TEST(RegisterMap, FindsRegistersByOffsetAndDirection) {
  const auto& uart = *find_peripheral("UART");
  // COMTX and COMRX share offset 0x00, so only the direction tells them apart. COMLSR is found for
  // both directions.
  EXPECT_EQ(find_register(uart, 0x00, Access::Write)->name, "COMTX");
  EXPECT_EQ(find_register(uart, 0x00, Access::Read)->name, "COMRX");
  EXPECT_EQ(find_register(uart, 0x14, Access::Read)->name, "COMLSR");
  EXPECT_EQ(find_register(uart, 0x14, Access::Write)->name, "COMLSR");
  EXPECT_EQ(find_register(uart, 0x15), nullptr);  // inside a reserved stretch
  // COMFBR takes 0x24 and 0x25, so this is the first byte after it.
  EXPECT_EQ(find_register(uart, 0x26), nullptr);
  EXPECT_EQ(find_register(*find_peripheral("CLKCTL"), 0x444)->name, "CLKSYSDIV");
  EXPECT_EQ(find_register(*find_peripheral("GP1"), "NOSUCH"), nullptr);
  EXPECT_EQ(find_peripheral("GP3"), nullptr);
}

}  // namespace
