// Watchdog timer: the register accesses and result of every function, the bit-band ones
// included.
#include <gtest/gtest.h>

#include "library/library_case.hpp"

namespace velmor::library_test {
namespace {

constexpr std::uint32_t kT3LD = kWDT + 0x00, kT3VAL = kWDT + 0x04, kT3CON = kWDT + 0x08,
                        kT3CLRI = kWDT + 0x0C, kT3STA = kWDT + 0x18;
// Bit-band alias words: 0x42000000 + (register - 0x40000000) x 32 + bit x 4.
constexpr std::uint32_t kT3CON_ENABLE_BBA = 0x4204B114;  // T3CON bit 5
constexpr std::uint32_t kT3STA_CLRI_BBA = 0x4204B304;    // T3STA bit 1

const Case kCases[] = {
    // WdtCfg keeps ENABLE alone of the old value, forces periodic mode, ORs in the arguments.
    {"Cfg_bring_up_from_reset",
     "WdtCfg",
     {0, 2, 0},
     {},
     {R16(kT3CON, 0x00E9), W16(kT3CON, 0x0062)},
     1},
    {"Cfg_keeps_enable_clear",
     "WdtCfg",
     {0, 2, 0},
     {{"WDT", "T3CON", 0x0000}},
     {R16(kT3CON, 0x0000), W16(kT3CON, 0x0042)},
     1},
    {"Cfg_all_fields",
     "WdtCfg",
     {0x0C, 0x02, 0x01},
     {},
     {R16(kT3CON, 0x00E9), W16(kT3CON, 0x006F)},
     1},
    {"Cfg_argument_can_set_enable",
     "WdtCfg",
     {0x20, 0, 0},
     {{"WDT", "T3CON", 0x0000}},
     {R16(kT3CON, 0x0000), W16(kT3CON, 0x0060)},
     1},
    {"Cfg_stores_low_16_bits",
     "WdtCfg",
     {0x10000, 0x8000, 0},
     {{"WDT", "T3CON", 0x0000}},
     {R16(kT3CON, 0x0000), W16(kT3CON, 0x8040)},
     1},

    // WdtGo: one word write to the alias of ENABLE; the rest of T3CON stays.
    {"Go_nonzero_sets_enable_alone",
     "WdtGo",
     {5},
     {{"WDT", "T3CON", 0x00C9}},
     {W32(kT3CON_ENABLE_BBA, 1)},
     1,
     {{"WDT", "T3CON", 0x00E9}}},
    {"Go_0_clears_enable_alone",
     "WdtGo",
     {0},
     {},
     {W32(kT3CON_ENABLE_BBA, 0)},
     1,
     {{"WDT", "T3CON", 0x00C9}}},
    {"Go_negative_is_nonzero",
     "WdtGo",
     {0x80000000},
     {{"WDT", "T3CON", 0x0000}},
     {W32(kT3CON_ENABLE_BBA, 1)},
     1,
     {{"WDT", "T3CON", 0x0020}}},

    {"Ld_stores_low_16_bits", "WdtLd", {0x11000}, {}, {W16(kT3LD, 0x1000)}, 1},
    {"Val_reset_value", "WdtVal", {}, {}, {R16(kT3VAL, 0x1000)}, 0x1000},
    {"Val_zero_extends", "WdtVal", {}, {{"WDT", "T3VAL", 0xFFFF}}, {R16(kT3VAL, 0xFFFF)}, 0xFFFF},
    {"Sta_reset_value", "WdtSta", {}, {}, {R16(kT3STA, 0x0020)}, 0x0020},

    // WdtClrInt: one word read of the alias of CLRI decides whether T3CLRI is written.
    {"ClrInt_busy_writes_nothing",
     "WdtClrInt",
     {},
     {{"WDT", "T3STA", 0x0022}},
     {R32(kT3STA_CLRI_BBA, 1)},
     0},
    {"ClrInt_writes_clear_value",
     "WdtClrInt",
     {},
     {{"WDT", "T3STA", 0x0020}},
     {R32(kT3STA_CLRI_BBA, 0), W16(kT3CLRI, 0xCCCC)},
     1},
    {"ClrInt_tests_clri_alone",
     "WdtClrInt",
     {},
     {{"WDT", "T3STA", 0xFFFD}},
     {R32(kT3STA_CLRI_BBA, 0), W16(kT3CLRI, 0xCCCC)},
     1},
};

class WdtLib : public testing::TestWithParam<Case> {};

TEST_P(WdtLib, MakesExactlyItsAccesses) {
  RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, WdtLib, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace velmor::library_test
