// Digital I/O: the register accesses and result of every function.
#include <gtest/gtest.h>

#include "library/library_case.hpp"

namespace velmor::library_test {
namespace {

// Register offsets in a GPIO port.
constexpr std::uint32_t kGPCON = 0x00, kGPOEN = 0x04, kGPPUL = 0x08, kGPOCE = 0x0C, kGPIN = 0x14,
                        kGPOUT = 0x18, kGPSET = 0x1C, kGPCLR = 0x20, kGPTGL = 0x24;

// In the single-pin cases the value is added, not ORed, and that shows once it is wider than its
// field. CfgPin_3_2_on_FFFF clears bits 7 and 6 to get 0xFF3F, then adds 2 << 6 = 0x80 for 0xFFBF.
// With value 4 on pin 0, bit 2 is already set, so 4 + 4 carries to 8 where an OR would leave 4. On
// pin 7 the same value becomes 0x10000, which a 16-bit store drops. Cases with empty presets rely
// on reset values, such as 0xFF in GPPUL: clearing bit 5 leaves 0xDF.
const Case kCases[] = {
    // Whole-register writes keep the register's low bits and read nothing.
    {"Cfg_stores_low_16_bits", "DioCfg", {kGP2, 0x1ABCD}, {}, {W16(kGP2 + kGPCON, 0xABCD)}, 1},
    {"Drv_writes_oen_pul_oce_in_order",
     "DioDrv",
     {kGP0, 0x1FF, 0x12, 0x34},
     {},
     {W8(kGP0 + kGPOEN, 0xFF), W8(kGP0 + kGPPUL, 0x12), W8(kGP0 + kGPOCE, 0x34)},
     1},
    {"Oen_stores_low_byte", "DioOen", {kGP1, 0x105}, {}, {W8(kGP1 + kGPOEN, 0x05)}, 1},
    {"Pul_stores_low_byte", "DioPul", {kGP1, 0x3C}, {}, {W8(kGP1 + kGPPUL, 0x3C)}, 1},
    {"Oce_stores_low_byte", "DioOce", {kGP2, 0x2AA}, {}, {W8(kGP2 + kGPOCE, 0xAA)}, 1},
    {"TriState_writes_oce_oen_out",
     "DioTriState",
     {kGP1},
     {},
     {W8(kGP1 + kGPOCE, 0xFF), W8(kGP1 + kGPOEN, 0xFF), W8(kGP1 + kGPOUT, 0xFF)},
     1},

    // Single-pin updates: the field is cleared by a subtracted mask and the value added.
    {"CfgPin_3_2_on_FFFF",
     "DioCfgPin",
     {kGP1, 3, 2},
     {{"GP1", "GPCON", 0xFFFF}},
     {R16(kGP1 + kGPCON, 0xFFFF), W16(kGP1 + kGPCON, 0xFFBF)},
     1},
    {"CfgPin_value_4_carries_into_pin_1",
     "DioCfgPin",
     {kGP0, 0, 4},
     {{"GP0", "GPCON", 0x0004}},
     {R16(kGP0 + kGPCON, 0x0004), W16(kGP0 + kGPCON, 0x0008)},
     1},
    {"CfgPin_spill_past_bit_15_is_lost",
     "DioCfgPin",
     {kGP2, 7, 4},
     {},
     {R16(kGP2 + kGPCON, 0x0000), W16(kGP2 + kGPCON, 0x0000)},
     1},
    {"CfgPin_7_2_completes_spi_pins",
     "DioCfgPin",
     {kGP1, 7, 2},
     {{"GP1", "GPCON", 0x2A00}},
     {R16(kGP1 + kGPCON, 0x2A00), W16(kGP1 + kGPCON, 0xAA00)},
     1},
    {"OenPin_2_1_on_00",
     "DioOenPin",
     {kGP1, 2, 1},
     {},
     {R8(kGP1 + kGPOEN, 0x00), W8(kGP1 + kGPOEN, 0x04)},
     1},
    {"OenPin_2_0_on_FF",
     "DioOenPin",
     {kGP0, 2, 0},
     {{"GP0", "GPOEN", 0xFF}},
     {R8(kGP0 + kGPOEN, 0xFF), W8(kGP0 + kGPOEN, 0xFB)},
     1},
    {"OenPin_value_2_carries",
     "DioOenPin",
     {kGP2, 0, 2},
     {{"GP2", "GPOEN", 0x02}},
     {R8(kGP2 + kGPOEN, 0x02), W8(kGP2 + kGPOEN, 0x04)},
     1},
    {"OenPin_spill_past_bit_7_is_lost",
     "DioOenPin",
     {kGP1, 7, 2},
     {},
     {R8(kGP1 + kGPOEN, 0x00), W8(kGP1 + kGPOEN, 0x00)},
     1},
    {"PulPin_clears_one_pull_from_reset",
     "DioPulPin",
     {kGP0, 5, 0},
     {},
     {R8(kGP0 + kGPPUL, 0xFF), W8(kGP0 + kGPPUL, 0xDF)},
     1},
    {"OcePin_sets_one_bit",
     "DioOcePin",
     {kGP2, 6, 1},
     {{"GP2", "GPOCE", 0x01}},
     {R8(kGP2 + kGPOCE, 0x01), W8(kGP2 + kGPOCE, 0x41)},
     1},
    // A pin number outside 0 to 7 addresses no field: the register is written back unchanged.
    {"CfgPin_pin_8_leaves_register",
     "DioCfgPin",
     {kGP1, 8, 1},
     {{"GP1", "GPCON", 0x1234}},
     {R16(kGP1 + kGPCON, 0x1234), W16(kGP1 + kGPCON, 0x1234)},
     1},
    {"OenPin_negative_pin_leaves_register",
     "DioOenPin",
     {kGP0, 0xFFFFFFFF, 1},
     {{"GP0", "GPOEN", 0x5A}},
     {R8(kGP0 + kGPOEN, 0x5A), W8(kGP0 + kGPOEN, 0x5A)},
     1},

    {"TriStatePin_sets_one_bit_of_each",
     "DioTriStatePin",
     {kGP1, 3},
     {{"GP1", "GPOCE", 0x81}, {"GP1", "GPOEN", 0x10}, {"GP1", "GPOUT", 0x01}},
     {R8(kGP1 + kGPOCE, 0x81), W8(kGP1 + kGPOCE, 0x89), R8(kGP1 + kGPOEN, 0x10),
      W8(kGP1 + kGPOEN, 0x18), R8(kGP1 + kGPOUT, 0x01), W8(kGP1 + kGPOUT, 0x09)},
     1},

    // Reads and output writes return the register as read, zero-extended.
    {"Rd_returns_gpin", "DioRd", {kGP2}, {{"GP2", "GPIN", 0xA5}}, {R8(kGP2 + kGPIN, 0xA5)}, 0xA5},
    {"Rd_gp1_reset_value", "DioRd", {kGP1}, {}, {R8(kGP1 + kGPIN, 0xFF)}, 0xFF},
    {"Wr_returns_read_back",
     "DioWr",
     {kGP0, 0x1C3},
     {},
     {W8(kGP0 + kGPOUT, 0xC3), R8(kGP0 + kGPOUT, 0xC3)},
     0xC3},
    {"Set_returns_read_back",
     "DioSet",
     {kGP1, 0x0C},
     {},
     {W8(kGP1 + kGPSET, 0x0C), R8(kGP1 + kGPSET, 0x0C)},
     0x0C},
    {"Clr_returns_read_back",
     "DioClr",
     {kGP1, 0x108},
     {},
     {W8(kGP1 + kGPCLR, 0x08), R8(kGP1 + kGPCLR, 0x08)},
     0x08},
    {"Tgl_returns_read_back",
     "DioTgl",
     {kGP2, 0x180},
     {},
     {W8(kGP2 + kGPTGL, 0x80), R8(kGP2 + kGPTGL, 0x80)},
     0x80},
};

// The name becomes part of each test's full name, so it must stay distinct from the other library
// suites. kCases can reuse its name across these files because the unnamed namespace keeps each
// table local.
class DioLib : public testing::TestWithParam<Case> {};

// The whole access list must match, so an extra read, a swapped pair or a store of another width
// fails even when the final register value is right. That is how DioTriState is held to the order
// GPOCE, GPOEN, GPOUT.
TEST_P(DioLib, MakesExactlyItsAccesses) {
  // DioSet, DioClr and DioTgl return what they read back from the register they wrote, not from
  // GPOUT. On a board of plain register files that is the stored byte, so DioClr with 0x108
  // returns 0x08.
  RunCase(GetParam());
}

// CaseName turns the first string of each case into the test name. GoogleTest rejects duplicates
// and characters other than letters, digits and '_', so a new row needs a unique name of that
// form.
INSTANTIATE_TEST_SUITE_P(Cases, DioLib, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace velmor::library_test
