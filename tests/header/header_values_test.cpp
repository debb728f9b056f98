// The device header against values read off the register descriptions by hand, so that a slip
// in Velmor.svd (a wrong offset, reset value, field position or name) shows up here.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Velmor.h"

namespace {

// Holds the generated device header against numbers typed in by hand. Macros turn each constant,
// member offset or alias address into a table row of name, actual and expected value, and one loop
// compares them all. Register widths are checked at compile time. Names that must not exist cannot
// be tested by using them, so the last test reads the header as text and searches the set of names
// found there.
struct Literal {
  const char* name;
  // Both values are widened to 64 bits, so that small constants, addresses and sign-extended
  // negative numbers fit the same row type.
  std::uint64_t actual;
  std::uint64_t expected;
};

// The name is turned into text before any macro expansion, so a failure shows the constant as
// written here. The expected value is not cast: braces refuse a negative constant for an unsigned
// member, which is why the rows for negative interrupt numbers cast it themselves. Reset_IRQn,
// -15, is then 0xFFFFFFFFFFFFFFF1 on both sides.
#define V(name, expected)                               \
  Literal {                                             \
#name, static_cast < std::uint64_t>(name), expected \
  }
// Takes the offset from the compiler's layout, so reserved gaps in the struct are checked along
// with the member itself. Two members may have the same offset, as COMTX and COMRX do at 0x00.
#define OFF(type, member, expected)                      \
  Literal {                                              \
#type "::" #member, offsetof(type, member), expected \
  }
// Takes the address of the alias word and never its value, since the test process has no device
// memory there. The address is 0x42000000 + (register address - 0x40000000) * 32 + bit * 4. For
// the ENABLE bit of T3CON, bit 5 at 0x40002588, that is 0x42000000 + 0x4B100 + 0x14 = 0x4204B114.
#define BBA(name, expected)                                    \
  Literal {                                                    \
#name, reinterpret_cast < std::uintptr_t>(&name), expected \
  }

// Expected values must come from the register descriptions and not be copied from the header, or a
// slip would agree with itself. The rows are a sample of the header's names. Masks and field
// values are given in place, already shifted: function 2 of the two-bit field CON4 is 0x2 << 8 =
// 0x200. A block's size follows from its last register: T3STA at 0x18 is two bytes wide, so the
// watchdog block takes 0x1A = 26 bytes. The table is const and not constexpr because casts from
// pointers to integers are not constant expressions.
const Literal kLiterals[] = {
    // Base addresses and handles.
    V(QEL_GP0_ADDR, 0x40006000),
    V(QEL_GP1_ADDR, 0x40006030),
    V(QEL_GP2_ADDR, 0x40006060),
    V(QEL_SPI0_ADDR, 0x40004000),
    V(QEL_SPI1_ADDR, 0x40004400),
    V(QEL_UART_ADDR, 0x40005000),
    V(QEL_CLKCTL_ADDR, 0x40002000),
    V(QEL_WDT_ADDR, 0x40002580),
    Literal{"pQEL_GP1", reinterpret_cast<std::uintptr_t>(pQEL_GP1), 0x40006030},
    Literal{"&pQEL_UART->COMLSR", reinterpret_cast<std::uintptr_t>(&pQEL_UART->COMLSR), 0x40005014},
    Literal{"&pQEL_WDT->T3STA", reinterpret_cast<std::uintptr_t>(&pQEL_WDT->T3STA), 0x40002598},

    // Register offsets and block sizes.
    OFF(QEL_GPIO_TypeDef, GPCON, 0x00),
    OFF(QEL_GPIO_TypeDef, GPOEN, 0x04),
    OFF(QEL_GPIO_TypeDef, GPPUL, 0x08),
    OFF(QEL_GPIO_TypeDef, GPOCE, 0x0C),
    OFF(QEL_GPIO_TypeDef, GPIN, 0x14),
    OFF(QEL_GPIO_TypeDef, GPOUT, 0x18),
    OFF(QEL_GPIO_TypeDef, GPSET, 0x1C),
    OFF(QEL_GPIO_TypeDef, GPCLR, 0x20),
    OFF(QEL_GPIO_TypeDef, GPTGL, 0x24),
    OFF(QEL_SPI_TypeDef, SPISTA, 0x00),
    OFF(QEL_SPI_TypeDef, SPIRX, 0x04),
    OFF(QEL_SPI_TypeDef, SPITX, 0x08),
    OFF(QEL_SPI_TypeDef, SPIDIV, 0x0C),
    OFF(QEL_SPI_TypeDef, SPICON, 0x10),
    OFF(QEL_SPI_TypeDef, SPIDMA, 0x14),
    OFF(QEL_SPI_TypeDef, SPICNT, 0x18),
    OFF(QEL_UART_TypeDef, COMTX, 0x00),
    OFF(QEL_UART_TypeDef, COMRX, 0x00),
    OFF(QEL_UART_TypeDef, COMIEN, 0x04),
    OFF(QEL_UART_TypeDef, COMIIR, 0x08),
    OFF(QEL_UART_TypeDef, COMLCR, 0x0C),
    OFF(QEL_UART_TypeDef, COMMCR, 0x10),
    OFF(QEL_UART_TypeDef, COMLSR, 0x14),
    OFF(QEL_UART_TypeDef, COMMSR, 0x18),
    OFF(QEL_UART_TypeDef, COMFBR, 0x24),
    OFF(QEL_UART_TypeDef, COMDIV, 0x28),
    OFF(QEL_UART_TypeDef, COMCON, 0x30),
    OFF(QEL_CLKCTL_TypeDef, CLKCON0, 0x000),
    OFF(QEL_CLKCTL_TypeDef, CLKCON1, 0x004),
    OFF(QEL_CLKCTL_TypeDef, CLKDIS, 0x02C),
    OFF(QEL_CLKCTL_TypeDef, XOSCCON, 0x410),
    OFF(QEL_CLKCTL_TypeDef, CLKSYSDIV, 0x444),
    OFF(QEL_WDT_TypeDef, T3LD, 0x00),
    OFF(QEL_WDT_TypeDef, T3VAL, 0x04),
    OFF(QEL_WDT_TypeDef, T3CON, 0x08),
    OFF(QEL_WDT_TypeDef, T3CLRI, 0x0C),
    OFF(QEL_WDT_TypeDef, T3STA, 0x18),
    Literal{"sizeof QEL_CLKCTL_TypeDef", sizeof(QEL_CLKCTL_TypeDef), 0x446},
    Literal{"sizeof QEL_WDT_TypeDef", sizeof(QEL_WDT_TypeDef), 26},
    Literal{"sizeof QEL_SPI_TypeDef", sizeof(QEL_SPI_TypeDef), 0x1A},
    // The last register ends at 0x25 and 0x31; the 16-bit members round the size up.
    Literal{"sizeof QEL_GPIO_TypeDef", sizeof(QEL_GPIO_TypeDef), 0x26},
    Literal{"sizeof QEL_UART_TypeDef", sizeof(QEL_UART_TypeDef), 0x32},

    // Reset values, per instance.
    V(GP0CON_RVAL, 0x0000),
    V(GP0PUL_RVAL, 0xFF),
    V(GP1PUL_RVAL, 0xFF),
    V(GP2PUL_RVAL, 0xFF),
    V(GP0IN_RVAL, 0xFF),
    V(GP1IN_RVAL, 0xFF),
    V(GP2IN_RVAL, 0x00),
    V(GP1OUT_RVAL, 0x00),
    V(SPI0CON_RVAL, 0),
    V(SPI1STA_RVAL, 0),
    V(SPI0DIV_RVAL, 0),
    V(COMTX_RVAL, 0x00),
    V(COMRX_RVAL, 0x00),
    V(COMIIR_RVAL, 0x01),
    V(COMLSR_RVAL, 0x60),
    V(COMDIV_RVAL, 0x0001),
    V(COMFBR_RVAL, 0x0000),
    V(CLKCON0_RVAL, 0),
    V(CLKCON1_RVAL, 0),
    V(CLKDIS_RVAL, 0xFFFF),
    V(XOSCCON_RVAL, 0),
    V(CLKSYSDIV_RVAL, 0),
    V(T3LD_RVAL, 0x1000),
    V(T3VAL_RVAL, 0x1000),
    V(T3CON_RVAL, 0x00E9),
    V(T3CLRI_RVAL, 0),
    V(T3STA_RVAL, 0x0020),

    // GPIO fields: generic and per-port names, masks, pin functions.
    V(GPOEN_OEN3_OUT, 0x1 << 3),
    V(GP1OEN_OEN3_OUT, 0x1 << 3),
    V(GP0OEN_OEN0_IN, 0),
    V(GP1OEN_OEN2_OUT, 0x04),
    V(GPCON_CON0_MSK, 0x3),
    V(GPCON_CON7_MSK, 0x3 << 14),
    V(GP1CON_CON3_MSK, 0x3 << 6),
    V(GP1PUL_PUL3_EN, 0x08),
    V(GP0PUL_PUL0_DIS, 0),
    V(GP1OCE_OCE3_EN, 0x08),
    V(GP0OCE_OCE0_EN, 0x01),
    V(GPIN_IN0_HIGH, 1),
    V(GPIN_IN0_LOW, 0),
    V(GPOUT_OUT0_HIGH, 1),
    V(GPSET_SET0_SET, 1),
    V(GPCLR_CLR0_CLR, 1),
    V(GPTGL_TGL0_TGL, 1),
    V(GP1SET_SET2, 0x04),
    V(GP1SET_SET3, 0x08),
    V(GP1CLR_CLR3, 0x08),
    V(GP1CON_CON4_SPI0MISO, 0x200),
    V(GP1CON_CON5_SPI0SCLK, 0x2 << 10),
    V(GP1CON_CON6_SPI0MOSI, 0x2 << 12),
    V(GP1CON_CON7_SPI0CS, 0x2 << 14),
    V(GP1CON_CON0_GPIOIRQ3, 0),
    V(GP1CON_CON2_GPIO, 0),
    V(GP1CON_CON0_EXTCLKIN, 0x2),
    V(GP0CON_CON1_UARTRXD, 0x3 << 2),
    V(GP0CON_CON2_UARTTXD, 0x3 << 4),
    V(GP0CON_CON7_UARTTXD, 0x2 << 14),
    V(GP0CON_CON4_ECLKOUT, 0x2 << 8),
    V(GP2CON_CON3_SWCLK, 0x1 << 6),
    V(GP2CON_CON4_SWDATA, 0x1 << 8),

    // SPI fields.
    V(SPICON_MASEN_EN, 0x1 << 1),
    V(SPI0CON_MASEN_EN, 0x1 << 1),
    V(SPICON_MOD_MSK, 0x3 << 14),
    V(SPICON_MOD_TX4RX4, 0x3 << 14),
    V(SPICON_TFLUSH_EN, 0x2000),
    V(SPICON_RFLUSH_EN, 0x1000),
    V(SPICON_CON_EN, 0x0800),
    V(SPICON_TIM_TXWR, 0x0040),
    V(SPICON_CPHA_SAMPLETRAILING, 0x0004),
    V(SPICON_CPOL_HIGH, 0x0008),
    V(SPICON_LSB_DIS, 0),
    V(SPICON_ENABLE_EN, 0x0001),
    V(SPISTA_TX_SET, 0x1 << 5),
    V(SPI1STA_TX_SET, 0x1 << 5),
    V(SPI0STA_TX, 0x20),
    V(SPISTA_RXFSTA_MSK, 0x700),
    V(SPISTA_RXFSTA_ONEBYTE, 0x100),
    V(SPI0STA_RXFSTA_ONEBYTE, 0x100),
    V(SPISTA_RXFSTA_TWOBYTES, 0x200),
    V(SPISTA_RXFSTA_FOURBYTES, 0x400),
    V(SPISTA_TXFSTA_FOURBYTES, 0x4 << 1),
    V(SPISTA_CSERR_SET, 0x1000),
    V(SPIDIV_BCRST_EN, 0x80),
    V(SPIDIV_DIV_MSK, 0x3F),
    V(SPIDMA_IENRXDMA_EN, 0x4),
    V(SPIDMA_IENTXDMA_EN, 0x2),
    V(SPIDMA_ENABLE_EN, 0x1),
    V(SPI0RX_VALUE_MSK, 0xFF),
    V(SPI0TX_VALUE_MSK, 0xFF),
    V(SPI0CNT_VALUE_MSK, 0xFF),

    // UART fields.
    V(COMIEN_ERBFI_EN, 0x01),
    V(COMIEN_ETBEI_EN, 0x02),
    V(COMIEN_EDMAT_EN, 0x10),
    V(COMIEN_EDMAR_EN, 0x20),
    V(COMIIR_NINT_SET, 0x01),
    V(COMIIR_STA_MSK, 0x06),
    V(COMIIR_STA_MODEMSTATUS, 0x00),
    V(COMIIR_STA_TXBUFEMPTY, 0x02),
    V(COMIIR_STA_RXBUFFULL, 0x04),
    V(COMIIR_STA_RXLINESTATUS, 0x06),
    V(COMLCR_WLS_5BITS, 0),
    V(COMLCR_WLS_8BITS, 3),
    V(COMLCR_STOP_EN, 0x04),
    V(COMLCR_PEN_EN, 0x08),
    V(COMLCR_EPS_EN, 0x10),
    V(COMLCR_SP_EN, 0x20),
    V(COMLCR_BRK_EN, 0x40),
    V(COMMCR_DTR_EN, 0x01),
    V(COMMCR_LOOPBACK_EN, 0x10),
    V(COMLSR_THRE, 0x20),
    V(COMLSR_THRE_SET, 0x20),
    V(COMLSR_TEMT_SET, 0x40),
    V(COMLSR_DR_SET, 0x01),
    V(COMMSR_DCD_SET, 0x80),
    V(COMFBR_DIVN_MSK, 0x07FF),
    V(COMFBR_DIVM_MSK, 0x1800),
    V(COMFBR_ENABLE_EN, 0x8000),
    V(COMDIV_VALUE_MSK, 0xFFFF),
    V(COMCON_DISABLE_EN, 0x01),

    // Clock control fields.
    V(CLKCON0_CD_DIV1, 0),
    V(CLKCON0_CD_DIV128, 7),
    V(CLKCON0_CLKMUX_LFXTAL, 0x08),
    V(CLKCON0_CLKMUX_EXTCLK, 0x18),
    V(CLKCON0_CLKOUT_UCLKCG, 0),
    V(CLKCON0_CLKOUT_HFOSC, 5 << 5),
    V(CLKCON0_CLKOUT_LFXTAL, 0xE0),
    V(CLKCON1_UARTCD_MSK, 0x0E00),
    V(CLKCON1_UARTCD_DIV4, 0x0400),
    V(CLKCON1_PWMCD_DIV128, 0x7000),
    V(CLKCON1_I2CCD_DIV128, 0x01C0),
    V(CLKCON1_SPI1CD_DIV2, 0x08),
    V(CLKDIS_DISSPI0CLK_EN, 0x001),
    V(CLKDIS_DISI2CCLK_EN, 0x004),
    V(CLKDIS_DISUARTCLK_DIS, 0),
    V(CLKDIS_DISPWMCLK_EN, 0x010),
    V(CLKDIS_DIST0CLK_EN, 0x020),
    V(CLKDIS_DIST1CLK_EN, 0x040),
    V(CLKDIS_DISADCCLK_EN, 0x200),
    V(XOSCCON_DIV2_EN, 0x04),
    V(CLKSYSDIV_DIV2EN_EN, 0x01),

    // Watchdog fields and bit-band alias words.
    V(T3CON_PD_EN, 0x01),
    V(T3CON_IRQ_EN, 0x02),
    V(T3CON_PRE_MSK, 0x0C),
    V(T3CON_PRE_DIV1, 0x00),
    V(T3CON_PRE_DIV16, 0x04),
    V(T3CON_PRE_DIV256, 0x08),
    V(T3CON_PRE_DIV4096, 0x0C),
    V(T3CON_ENABLE_EN, 0x20),
    V(T3CON_MOD_PERIODIC, 0x40),
    V(T3CON_MOD_FREERUN, 0),
    V(T3CLRI_VALUE_CLR, 0xCCCC),
    V(T3CLRI_VALUE_MSK, 0xFFFF),
    V(T3STA_CLRI_SET, 0x02),
    V(T3STA_LOCK_SET, 0x10),
    BBA(T3CON_ENABLE_BBA, 0x4204B114),
    BBA(T3STA_CLRI_BBA, 0x4204B304),
    BBA(GP1OEN_OEN3_BBA, 0x42000000 + 0x6034 * 32 + 3 * 4),
    BBA(COMLSR_THRE_BBA, 0x42000000 + 0x5014 * 32 + 5 * 4),

    // Interrupt numbers.
    V(UART_IRQn, 17),
    V(WDT_IRQn, 9),
    V(Reset_IRQn, static_cast<std::uint64_t>(-15)),
    V(SysTick_IRQn, static_cast<std::uint64_t>(-1)),
    V(WUT_IRQn, 0),
    V(SPI0_IRQn, 18),
    V(TIMER0_IRQn, 11),
    V(DMA_SPI1_TX_IRQn, 23),
    V(PWM_PAIR2_IRQn, 38),
    V(__NVIC_PRIO_BITS, 3),

    // Field positions: the lowest bit of each field.
    V(SPICON_MOD_POS, 14),
    V(SPISTA_RXFSTA_POS, 8),
    V(SPISTA_TXFSTA_POS, 1),
    V(CLKCON1_SPI1CD_POS, 3),
    V(CLKCON1_UARTCD_POS, 9),
    V(CLKCON0_CLKMUX_POS, 3),
    V(COMFBR_DIVM_POS, 11),
    V(T3CON_PRE_POS, 2),
    V(GP1CON_CON3_POS, 6),
    V(COMLSR_THRE_POS, 5),
};

TEST(DeviceHeader, ValuesMatchTheRegisterDescriptions) {
  for (const Literal& l : kLiterals) {
    // A mismatch does not stop the loop, so one run lists every wrong row. The values are printed
    // in decimal: 0x40006030 appears as 1073766448.
    EXPECT_EQ(l.actual, l.expected) << l.name;
  }
}

// Every register is declared with its own width.
TEST(DeviceHeader, RegistersHaveTheirWidth) {
  // Offsets alone would not reveal a wrong width, because padding up to the next register hides
  // it: GPOEN at 0x04 could grow to two bytes and leave GPPUL at 0x08. sizeof on a member needs no
  // object and reads nothing.
  static_assert(sizeof(QEL_GPIO_TypeDef::GPCON) == 2 && sizeof(QEL_GPIO_TypeDef::GPOEN) == 1);
  // SPICNT is two bytes wide although its value mask covers only 0xFF, so the width cannot be
  // derived from the mask.
  static_assert(sizeof(QEL_SPI_TypeDef::SPIRX) == 1 && sizeof(QEL_SPI_TypeDef::SPICNT) == 2);
  // COMFBR needs both bytes, as its ENABLE field is bit 15.
  static_assert(sizeof(QEL_UART_TypeDef::COMTX) == 1 && sizeof(QEL_UART_TypeDef::COMFBR) == 2);
  static_assert(sizeof(QEL_CLKCTL_TypeDef::XOSCCON) == 1);
  static_assert(sizeof(QEL_WDT_TypeDef::T3STA) == 2);
  // An alias word is 32 bits wide whatever the width of the register behind it; T3CON itself has
  // 16.
  static_assert(sizeof(T3CON_ENABLE_BBA) == 4);
  // The checks above are settled once the file compiles, so nothing is left to fail at run time.
  SUCCEED();
}

// Collects the names the header declares as fixed-width unsigned constants or defines as macros.
// Names declared in another way, such as enumerators, are not found.
std::set<std::string> defined_names() {
  // Reads the header from the source tree. If it cannot be opened the result is an empty set,
  // which the caller has to rule out.
  std::ifstream in(VELMOR_SOURCE_DIR "/firmware/device/Velmor.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  // The first group only joins the two alternatives and is not captured, so capture 1 is the bare
  // identifier. From "#define NAME 1" it takes NAME, and a macro's parameter list is left out
  // because \w+ stops at the parenthesis.
  const std::regex decl(R"((?:constexpr std::uint\d+_t |#define )(\w+))");
  std::set<std::string> names;
  // The matches refer to characters inside s, so s must be a named string that outlives the loop.
  // A default-constructed iterator marks the end.
  for (auto it = std::sregex_iterator(s.begin(), s.end(), decl); it != std::sregex_iterator();
       ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// Which constants have a generic name besides the per-instance one is a naming rule of each
// block; a name that should not exist would hide a wrong port or controller in the code.
TEST(DeviceHeader, GenericNamesExistOnlyWhereTheBlockDefinesThem) {
  const std::set<std::string> names = defined_names();
  // With an empty or badly parsed header every check for an absent name below would pass. This
  // bound stops the test before that can happen.
  ASSERT_GT(names.size(), 1000u);
  // GP2CON_CON4_MSK is here as the counterpart of GP2CON_CON5_MSK below: field 4 is the last one
  // port 2 has.
  for (const char* present : {"GPOEN_OEN3_OUT", "GPIN_IN7_HIGH", "GPCON_CON3_MSK", "SPICON_MOD_MSK",
                              "SPISTA_TX_SET", "SPIDIV_DIV_MSK", "GP2CON_CON4_MSK"}) {
    EXPECT_TRUE(names.count(present)) << present;
  }
  // Several of these have a valid per-instance twin in the table above, such as GP1PUL_PUL3_EN for
  // GPPUL_PUL3_EN. T3CON_PRE covers two bits, mask 0x0C, so no single alias word could stand for
  // it.
  for (const char* absent : {
           "GPPUL_PUL3_EN",  // GPPUL and GPOCE fields: per port only
           "GPOCE_OCE0_EN", "GPPUL_PUL0_MSK",
           "GPCON_CON4_SPI0MISO",  // pin functions: per port only
           "GPCON_CON0_GPIO",
           "GP2CON_CON5_MSK",   // port 2 has function fields for P2.0 to P2.4 only
           "GP2CON_CON3_GPIO",  // P2.3 has no function 0
           "SPIRX_VALUE_MSK",   // SPIRX, SPITX and SPICNT: per controller only
           "SPITX_VALUE_MSK", "SPICNT_VALUE_MSK",
           "GPIN_RVAL",  // reset values: per instance only
           "SPICON_RVAL",
           "T3CON_PRE_BBA",   // alias words only for one-bit fields
           "GPOEN_OEN3_BBA",  // and only per instance
       }) {
    // The look-up compares whole names, so GP0IN_RVAL does not count as GPIN_RVAL.
    EXPECT_FALSE(names.count(absent)) << absent;
  }
}

}  // namespace
