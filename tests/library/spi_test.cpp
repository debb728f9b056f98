// SPI: the register accesses and result of every function.
#include <gtest/gtest.h>

#include "library/library_case.hpp"

namespace velmor::library_test {
namespace {

// Register offsets in an SPI controller.
constexpr std::uint32_t kSPISTA = 0x00, kSPIRX = 0x04, kSPITX = 0x08, kSPIDIV = 0x0C,
                        kSPICON = 0x10, kSPIDMA = 0x14, kSPICNT = 0x18;

// Full addresses of the control register in each controller. Cases use both controllers, so a
// function that ignored its base argument would fail on one of them.
constexpr std::uint32_t kCon0 = kSPI0 + kSPICON;
constexpr std::uint32_t kCon1 = kSPI1 + kSPICON;

// The flush functions compare their arguments with exact constants, 0x2000 for TX and 0x1000 for
// RX, but treat other values differently. SpiFifoFlush skips that FIFO, so 0x2001 and 0x1001 cause
// no access and the result is still 1. SpiTxFifoFlush and SpiRxFifoFlush clear their bit instead:
// 0x2000 passed to the RX function turns 0x3847 into 0x2847. In FifoFlush_both the register goes
// 0x0847, 0x2847, 0x0847, 0x1847, 0x0847, and each read returns what the write before it stored.
const Case kCases[] = {
    // Composed writes store the OR of their arguments without reading the register first.
    {"Cfg_bring_up_value",
     "SpiCfg",
     {kSPI0, 0, 2, 0x845},
     {{"SPI0", "SPICON", 0xFFFF}},
     {W16(kCon0, 0x0847)},
     1},
    {"Cfg_drops_bits_above_15",
     "SpiCfg",
     {kSPI1, 0x10000, 0xC000, 0x1},
     {},
     {W16(kCon1, 0xC001)},
     1},
    {"Baud_7_0", "SpiBaud", {kSPI0, 7, 0}, {}, {W16(kSPI0 + kSPIDIV, 0x0007)}, 1},
    {"Baud_with_bcrst", "SpiBaud", {kSPI0, 7, 0x80}, {}, {W16(kSPI0 + kSPIDIV, 0x0087)}, 1},
    {"Baud_divider_not_masked", "SpiBaud", {kSPI1, 0x47, 0}, {}, {W16(kSPI1 + kSPIDIV, 0x0047)}, 1},
    {"Dma_ors_three_enables", "SpiDma", {kSPI1, 4, 2, 1}, {}, {W16(kSPI1 + kSPIDMA, 0x0007)}, 1},
    {"Tx_stores_low_byte_no_read_back", "SpiTx", {kSPI0, 0x1A5}, {}, {W8(kSPI0 + kSPITX, 0xA5)}, 1},

    // Flush pulse: each flush bit set and cleared by two read-modify-writes, TX first.
    {"FifoFlush_both",
     "SpiFifoFlush",
     {kSPI0, 0x2000, 0x1000},
     {{"SPI0", "SPICON", 0x0847}},
     {R16(kCon0, 0x0847), W16(kCon0, 0x2847), R16(kCon0, 0x2847), W16(kCon0, 0x0847),
      R16(kCon0, 0x0847), W16(kCon0, 0x1847), R16(kCon0, 0x1847), W16(kCon0, 0x0847)},
     1},
    {"FifoFlush_rx_only",
     "SpiFifoFlush",
     {kSPI0, 0, 0x1000},
     {{"SPI0", "SPICON", 0x0847}},
     {R16(kCon0, 0x0847), W16(kCon0, 0x1847), R16(kCon0, 0x1847), W16(kCon0, 0x0847)},
     1},
    {"FifoFlush_tx_only",
     "SpiFifoFlush",
     {kSPI1, 0x2000, 0},
     {{"SPI1", "SPICON", 0x0847}},
     {R16(kCon1, 0x0847), W16(kCon1, 0x2847), R16(kCon1, 0x2847), W16(kCon1, 0x0847)},
     1},
    {"FifoFlush_1_1_no_access", "SpiFifoFlush", {kSPI0, 1, 1}, {}, {}, 1},
    {"FifoFlush_near_misses_no_access", "SpiFifoFlush", {kSPI0, 0x2001, 0x1001}, {}, {}, 1},
    {"FifoFlush_swapped_constants_no_access", "SpiFifoFlush", {kSPI0, 0x1000, 0x2000}, {}, {}, 1},

    // Flush level: set on the constant, cleared on any other value.
    {"TxFifoFlush_sets",
     "SpiTxFifoFlush",
     {kSPI0, 0x2000},
     {{"SPI0", "SPICON", 0x0847}},
     {R16(kCon0, 0x0847), W16(kCon0, 0x2847)},
     1},
    {"TxFifoFlush_0_clears",
     "SpiTxFifoFlush",
     {kSPI0, 0},
     {{"SPI0", "SPICON", 0x2847}},
     {R16(kCon0, 0x2847), W16(kCon0, 0x0847)},
     1},
    {"TxFifoFlush_1_clears",
     "SpiTxFifoFlush",
     {kSPI1, 1},
     {{"SPI1", "SPICON", 0x2847}},
     {R16(kCon1, 0x2847), W16(kCon1, 0x0847)},
     1},
    {"RxFifoFlush_sets",
     "SpiRxFifoFlush",
     {kSPI1, 0x1000},
     {{"SPI1", "SPICON", 0x0847}},
     {R16(kCon1, 0x0847), W16(kCon1, 0x1847)},
     1},
    {"RxFifoFlush_tx_constant_clears",
     "SpiRxFifoFlush",
     {kSPI0, 0x2000},
     {{"SPI0", "SPICON", 0x3847}},
     {R16(kCon0, 0x3847), W16(kCon0, 0x2847)},
     1},

    // Reads return the register zero-extended.
    {"Rx_zero_extends",
     "SpiRx",
     {kSPI0},
     {{"SPI0", "SPIRX", 0xC3}},
     {R8(kSPI0 + kSPIRX, 0xC3)},
     0xC3},
    {"Sta_all_16_bits",
     "SpiSta",
     {kSPI1},
     {{"SPI1", "SPISTA", 0x8F21}},
     {R16(kSPI1 + kSPISTA, 0x8F21)},
     0x8F21},
    {"CountRd_not_masked",
     "SpiCountRd",
     {kSPI0},
     {{"SPI0", "SPICNT", 0xFF80}},
     {R16(kSPI0 + kSPICNT, 0xFF80)},
     0xFF80},
};

// Adds nothing to the GoogleTest base, which supplies the current row through GetParam.
class SpiLib : public testing::TestWithParam<Case> {};

// Reads count as well as writes. For SpiCfg, a single W16 with SPICON preset to 0xFFFF shows that
// the old contents are neither read nor merged: 0 | 2 | 0x845 is stored as 0x0847.
TEST_P(SpiLib, MakesExactlyItsAccesses) {
  // Presets are applied before the call and do not belong in a row's access list. A row with an
  // empty list, such as FifoFlush_1_1_no_access, passes only if the function touches no register
  // at all.
  RunCase(GetParam());
}

// A new row in kCases becomes a test without further registration, and its name can be used in a
// GoogleTest filter.
INSTANTIATE_TEST_SUITE_P(Cases, SpiLib, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace velmor::library_test
