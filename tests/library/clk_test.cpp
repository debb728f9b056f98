// Clock control: the register accesses and result of every function.
#include <gtest/gtest.h>

#include "library/library_case.hpp"

namespace velmor::library_test {
namespace {

// Absolute addresses, because RunCase compares each access by its full address. They build on the
// hand-written kCLKCTL, not on the device description.
constexpr std::uint32_t kCLKCON0 = kCLKCTL + 0x000, kCLKCON1 = kCLKCTL + 0x004,
                        kCLKDIS = kCLKCTL + 0x02C, kXOSCCON = kCLKCTL + 0x410,
                        kCLKSYSDIV = kCLKCTL + 0x444;

// The expected words show where each code lands. In Cfg_codes_masked_sysdiv_low_16_bits, 0x004F is
// 0xF & 7 = 7, plus (0x5 & 3) << 3 = 0x08, plus (0xA & 7) << 5 = 0x40. The ClkSel words fit (code
// & 7) | code << 3 for the first argument, so 9 gives 1 | 0x48 = 0x49; the other codes start at
// bits 6, 9 and 12. XOSCCfg keeps only the bits in 0x05.
const Case kCases[] = {
    // ClkCfg: CLKCON0 from three codes, then CLKSYSDIV from the third argument.
    {"Cfg_bring_up",
     "ClkCfg",
     {0, 0, 0, 0},
     {},
     {W16(kCLKCON0, 0x0000), W16(kCLKSYSDIV, 0x0000)},
     1},
    {"Cfg_every_field_full",
     "ClkCfg",
     {7, 3, 1, 7},
     {},
     {W16(kCLKCON0, 0x00FF), W16(kCLKSYSDIV, 0x0001)},
     1},
    {"Cfg_in_place_clock_source_wraps_to_code_0",
     "ClkCfg",
     {0, 0x08, 0, 0},
     {},
     {W16(kCLKCON0, 0x0000), W16(kCLKSYSDIV, 0x0000)},
     1},
    {"Cfg_codes_masked_sysdiv_low_16_bits",
     "ClkCfg",
     {0xF, 0x5, 0x12345, 0xA},
     {},
     {W16(kCLKCON0, 0x004F), W16(kCLKSYSDIV, 0x2345)},
     1},

    // ClkSel: the first code fills both SPI fields, unmasked; the others are cut to 3 bits.
    {"Sel_bring_up", "ClkSel", {0, 7, 0, 7}, {}, {W16(kCLKCON1, 0x71C0)}, 1},
    {"Sel_both_spi_dividers", "ClkSel", {7, 0, 0, 0}, {}, {W16(kCLKCON1, 0x003F)}, 1},
    {"Sel_spi_code_9_spills_into_i2c", "ClkSel", {9, 0, 0, 0}, {}, {W16(kCLKCON1, 0x0049)}, 1},
    {"Sel_spi_code_reaches_bit_15", "ClkSel", {0x1000, 0, 0, 0}, {}, {W16(kCLKCON1, 0x8000)}, 1},
    {"Sel_other_codes_cut_to_3_bits", "ClkSel", {0, 15, 15, 15}, {}, {W16(kCLKCON1, 0x7FC0)}, 1},
    {"Sel_uart_code_in_place", "ClkSel", {0, 0, 5, 0}, {}, {W16(kCLKCON1, 0x0A00)}, 1},

    {"Dis_bring_up", "ClkDis", {0x74}, {}, {W16(kCLKDIS, 0x0074)}, 1},
    {"Dis_low_16_bits", "ClkDis", {0x3FFFF}, {}, {W16(kCLKDIS, 0xFFFF)}, 1},

    {"XoscCfg_keeps_enable_and_div2",
     "XOSCCfg",
     {0xFF},
     {},
     {W8(kXOSCCON, 0x05), R8(kXOSCCON, 0x05)},
     0x05},
    {"XoscCfg_div2_only", "XOSCCfg", {0x104}, {}, {W8(kXOSCCON, 0x04), R8(kXOSCCON, 0x04)}, 0x04},
};

// Holds no state: RunCase builds a new board for each case, so no clock setting carries over.
class ClkLib : public testing::TestWithParam<Case> {};

TEST_P(ClkLib, MakesExactlyItsAccesses) {
  RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClkLib, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace velmor::library_test
