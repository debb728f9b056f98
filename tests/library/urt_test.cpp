// UART: the register accesses and result of every function, and the baud-rate divisors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/library_case.hpp"

namespace velmor::library_test {
namespace {

// Register offsets in the UART and the two clock control registers UrtCfg reads.
constexpr std::uint32_t kCOMTX = kUART + 0x00, kCOMRX = kUART + 0x00, kCOMIEN = kUART + 0x04,
                        kCOMIIR = kUART + 0x08, kCOMLCR = kUART + 0x0C, kCOMMCR = kUART + 0x10,
                        kCOMLSR = kUART + 0x14, kCOMMSR = kUART + 0x18, kCOMFBR = kUART + 0x24,
                        kCOMDIV = kUART + 0x28;
constexpr std::uint32_t kCLKCON1 = kCLKCTL + 0x004, kCLKSYSDIV = kCLKCTL + 0x444;

// CLKCON1 and CLKSYSDIV values that give a UART clock divider.
struct Divider {
  const char* name;
  std::uint32_t clkcon1;
  std::uint32_t clksysdiv;
};
constexpr Divider kDiv1{"div1", 0x71C0, 0};  // as the board's clock set-up leaves it
constexpr Divider kDiv2Code{"div2_by_code", 0x0200, 0};
constexpr Divider kDiv2Sys{"div2_by_div2en", 0x0000, 1};
constexpr Divider kDiv32Code{"div32_by_code", 0x0A00, 0};
constexpr Divider kDiv32Sys{"div32_by_code4_and_div2en", 0x0800, 1};
constexpr Divider kDiv128{"div128", 0x0E00, 0};

// UrtCfg(iBaud, 3, 0): reads CLKCON1 and CLKSYSDIV, writes COMDIV, COMFBR, COMIEN, COMLCR,
// returns COMLSR (at its reset value 0x60).
Case CfgCase(std::uint32_t baud, const Divider& d, std::uint32_t comdiv, std::uint32_t comfbr) {
  return {"Cfg_" + std::to_string(baud) + "_" + d.name,
          "UrtCfg",
          {kUART, baud, 3, 0},
          {{"CLKCTL", "CLKCON1", d.clkcon1}, {"CLKCTL", "CLKSYSDIV", d.clksysdiv}},
          {R16(kCLKCON1, d.clkcon1), R16(kCLKSYSDIV, d.clksysdiv), W16(kCOMDIV, comdiv),
           W16(kCOMFBR, comfbr), W8(kCOMIEN, 0x00), W8(kCOMLCR, 0x03), R8(kCOMLSR, 0x60)},
          0x60};
}

std::vector<Case> CfgCases() {
  return {
      CfgCase(9600, kDiv1, 0x0034, 0x8803),
      CfgCase(9600, kDiv2Code, 0x001A, 0x8803),
      CfgCase(9600, kDiv2Sys, 0x001A, 0x8803),
      CfgCase(9600, kDiv32Code, 0x0001, 0x8D05),
      CfgCase(9600, kDiv32Sys, 0x0001, 0x8D05),
      CfgCase(19200, kDiv1, 0x001A, 0x8803),
      CfgCase(19200, kDiv2Code, 0x000D, 0x8803),
      CfgCase(57600, kDiv1, 0x0008, 0x88AE),
      CfgCase(57600, kDiv2Sys, 0x0004, 0x88AE),
      CfgCase(115200, kDiv1, 0x0004, 0x88AE),
      CfgCase(115200, kDiv2Code, 0x0002, 0x88AE),
      CfgCase(500000, kDiv1, 0x0001, 0x8800),
      // Rates too high for the divider make the integer divisor 0; the divisions by zero that
      // follow give 0 and do not trap.
      CfgCase(19200, kDiv32Code, 0x0000, 0xF800),
      CfgCase(500000, kDiv2Code, 0x0000, 0xF800),
      CfgCase(500001, kDiv1, 0x0000, 0xF800),
      CfgCase(0, kDiv1, 0x0000, 0xF800),
      // An integer divisor above 16 bits: COMDIV keeps its low bits (0x11704), the fraction is
      // computed from the whole value.
      CfgCase(7, kDiv1, 0x1704, 0x8800),
      // With a divider of 128 the fraction's first step is already 0.
      CfgCase(300, kDiv128, 0x000D, 0xF800),
  };
}

const Case kCases[] = {
    {"Cfg_line_bits_only_from_wls_and_format",
     "UrtCfg",
     {kUART, 9600, 0xFF, 0xFF},
     {},
     {R16(kCLKCON1, 0), R16(kCLKSYSDIV, 0), W16(kCOMDIV, 0x34), W16(kCOMFBR, 0x8803),
      W8(kCOMIEN, 0), W8(kCOMLCR, 0x3F), R8(kCOMLSR, 0x60)},
     0x60},
    {"Cfg_7_bits_even_parity_two_stop",
     "UrtCfg",
     {kUART, 9600, 2, 0x1C},
     {{"UART", "COMLSR", 0x21}},
     {R16(kCLKCON1, 0), R16(kCLKSYSDIV, 0), W16(kCOMDIV, 0x34), W16(kCOMFBR, 0x8803),
      W8(kCOMIEN, 0), W8(kCOMLCR, 0x1E), R8(kCOMLSR, 0x21)},
     0x21},

    {"Brk_sets_break",
     "UrtBrk",
     {kUART, 1},
     {{"UART", "COMLCR", 0x03}},
     {R8(kCOMLCR, 0x03), W8(kCOMLCR, 0x43), R8(kCOMLSR, 0x60)},
     0x60},
    {"Brk_0_clears_break_and_bit_7",
     "UrtBrk",
     {kUART, 0},
     {{"UART", "COMLCR", 0xC3}, {"UART", "COMLSR", 0x01}},
     {R8(kCOMLCR, 0xC3), W8(kCOMLCR, 0x03), R8(kCOMLSR, 0x01)},
     0x01},
    {"LinSta_zero_extends",
     "UrtLinSta",
     {kUART},
     {{"UART", "COMLSR", 0xE1}},
     {R8(kCOMLSR, 0xE1)},
     0xE1},

    {"Tx_writes_when_thre", "UrtTx", {kUART, 0x41}, {}, {R8(kCOMLSR, 0x60), W8(kCOMTX, 0x41)}, 1},
    {"Tx_writes_low_byte",
     "UrtTx",
     {kUART, 0x141},
     {{"UART", "COMLSR", 0x20}},
     {R8(kCOMLSR, 0x20), W8(kCOMTX, 0x41)},
     1},
    {"Tx_no_write_without_thre",
     "UrtTx",
     {kUART, 0x41},
     {{"UART", "COMLSR", 0x00}},
     {R8(kCOMLSR, 0x00)},
     0},
    {"Tx_tests_thre_alone",
     "UrtTx",
     {kUART, 0x41},
     {{"UART", "COMLSR", 0xDF}},
     {R8(kCOMLSR, 0xDF)},
     0},

    {"Rx_zero_extends", "UrtRx", {kUART}, {{"UART", "COMRX", 0x9A}}, {R8(kCOMRX, 0x9A)}, 0x9A},
    {"Mod_writes_then_reads_status",
     "UrtMod",
     {kUART, 0x11F, 1},
     {{"UART", "COMMSR", 0xB0}},
     {W8(kCOMMCR, 0x1F), R8(kCOMMSR, 0xB0)},
     0xB0},
    {"Mod_wr_0_only_reads",
     "UrtMod",
     {kUART, 1, 0},
     {{"UART", "COMMSR", 0x80}},
     {R8(kCOMMSR, 0x80)},
     0x80},
    {"ModSta_reads", "UrtModSta", {kUART}, {{"UART", "COMMSR", 0x5A}}, {R8(kCOMMSR, 0x5A)}, 0x5A},

    {"Dma_replaces_dma_enables",
     "UrtDma",
     {kUART, 0x10},
     {{"UART", "COMIEN", 0x3F}},
     {R8(kCOMIEN, 0x3F), W8(kCOMIEN, 0x1F)},
     1},
    {"Dma_ors_argument_unmasked",
     "UrtDma",
     {kUART, 0x01},
     {{"UART", "COMIEN", 0x30}},
     {R8(kCOMIEN, 0x30), W8(kCOMIEN, 0x01)},
     1},
    {"IntCfg_stores_low_byte", "UrtIntCfg", {kUART, 0x13F}, {}, {W8(kCOMIEN, 0x3F)}, 1},
    {"IntSta_reset_value", "UrtIntSta", {kUART}, {}, {R8(kCOMIIR, 0x01)}, 0x01},
    {"IntSta_zero_extends",
     "UrtIntSta",
     {kUART},
     {{"UART", "COMIIR", 0xC2}},
     {R8(kCOMIIR, 0xC2)},
     0xC2},
};

class UrtLib : public testing::TestWithParam<Case> {};

TEST_P(UrtLib, MakesExactlyItsAccesses) {
  RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, UrtLib, testing::ValuesIn(kCases), CaseName());
INSTANTIATE_TEST_SUITE_P(Divisors, UrtLib, testing::ValuesIn(CfgCases()), CaseName());

// For every rate a divider can reach, COMDIV and COMFBR give the fastest rate that is not
// below the one asked for: DIVM 1 and N the largest fraction with
// 16 MHz / (divider x 32 x COMDIV x (1 + N / 2048)) >= baud.
TEST(UrtCfgDivisors, GiveTheClosestRateNotBelowTheBaudRate) {
  const std::uint32_t kRates[] = {8,      50,     75,     110,    300,    600,    1200,
                                  2400,   4800,   9600,   12345,  14400,  19200,  28800,
                                  31250,  38400,  56000,  57600,  76800,  99999,  115200,
                                  128000, 230400, 250000, 256000, 333333, 460800, 500000};
  LibraryBoard board;
  for (std::uint32_t code = 0; code <= 6; ++code) {
    const std::uint64_t divider = 1u << code;
    board.preset({"CLKCTL", "CLKCON1", code << 9});
    for (const std::uint32_t baud : kRates) {
      if (baud > 500000 / divider) {
        continue;
      }
      const LibraryBoard::Result r = board.call("UrtCfg", {kUART, baud, 3, 0});
      ASSERT_EQ(r.accesses.size(), 7u);
      const std::uint64_t comdiv = r.accesses[2].value;
      const std::uint64_t comfbr = r.accesses[3].value;
      const std::uint64_t n = comfbr & 0x7FF;
      SCOPED_TRACE("divider " + std::to_string(divider) + ", " + std::to_string(baud) + " baud");
      ASSERT_GE(comdiv, 1u);
      EXPECT_EQ(comfbr & 0xF800, 0x8800u) << "ENABLE and DIVM 1";
      // rate(N) >= baud  <=>  16e6 x 2048 >= baud x divider x 32 x COMDIV x (2048 + N)
      const auto rate_reaches = [&](std::uint64_t frac) {
        return 16'000'000ull * 2048 >= baud * divider * 32 * comdiv * (2048 + frac);
      };
      EXPECT_TRUE(rate_reaches(n)) << "N " << n << " makes the rate too slow";
      if (n < 2047) {
        EXPECT_FALSE(rate_reaches(n + 1)) << "N " << n << " is not the largest";
      }
    }
  }
}

}  // namespace
}  // namespace velmor::library_test
