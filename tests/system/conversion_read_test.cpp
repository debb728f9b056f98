// One conversion read: the register operations on port 1 and SPI0 in their order, and the
// code assembled from the three bytes received.
#include <gtest/gtest.h>

#include <deque>

#include "board/analog_source.hpp"
#include "harness/call.hpp"
#include "harness/register_file.hpp"
#include "system/bus_log.hpp"
#include "system/firmware_images.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::systest {
namespace {

constexpr std::uint32_t kSpistaTx = 0x0020;         // bit 5: transfer in progress
constexpr std::uint32_t kSpistaRxOneByte = 0x0100;  // bit 8

// The operations of a read on GP1 and SPI0: every write, every SPIRX read, and each status
// wait folded into one line once its reads are checked to end where the wait must end.
std::vector<std::string> read_operations(const std::vector<BusAccess>& accesses) {
  std::vector<std::string> ops;
  const std::uint32_t spista = register_address("SPI0", "SPISTA");
  const std::uint32_t spirx = register_address("SPI0", "SPIRX");
  for (std::size_t k = 0; k < accesses.size(); ++k) {
    const BusAccess& a = accesses[k];
    if (a.write) {
      ops.push_back(describe(a));
    } else if (a.address == spirx) {
      ops.push_back("read SPIRX");
    } else if (a.address == spista) {
      // First wait: reads with TX set, ended by one with TX clear. Second wait: reads with
      // bit 8 clear, ended by one with bit 8 set.
      std::size_t end = k;
      while (end < accesses.size() && accesses[end].address == spista && !accesses[end].write)
        ++end;
      std::size_t n = k;
      while (n < end && (accesses[n].value & kSpistaTx) != 0) ++n;
      const bool first_ends = n < end;
      ++n;
      while (n < end && (accesses[n].value & kSpistaRxOneByte) == 0) ++n;
      if (first_ends && n + 1 == end) {
        ops.push_back("wait while SPISTA bit 5 set");
        ops.push_back("wait until SPISTA bit 8 set");
      } else {
        for (std::size_t r = k; r < end; ++r) ops.push_back(describe(accesses[r]));
      }
      k = end - 1;
    }
  }
  return ops;
}

TEST(ConversionRead, MakesTheRegisterOperationsInOrderAndReturnsTheConvertersCode) {
  constexpr std::uint32_t kCode = 0x2A5C3;
  FirmwareOnBoard fw;
  fw.board().converter().set_input(parse_input_source("const:0x2A5C3", kDefaultVref, 1));
  ASSERT_TRUE(fw.run_to("CSmode_3Wire"));
  fw.take_trace();
  ASSERT_TRUE(fw.run_to("SendResultToUART"));

  std::vector<std::string> expected = {"GP1.GPSET <- 0x4", "GP1.GPCLR <- 0x8", "GP1.GPSET <- 0x8",
                                       "GP1.GPCLR <- 0x8"};
  for (int byte = 0; byte < 3; ++byte) {
    expected.insert(expected.end(),
                    {"SPI0.SPICON <- 0x1847", "SPI0.SPICON <- 0x847", "SPI0.SPITX <- 0x0",
                     "wait while SPISTA bit 5 set", "wait until SPISTA bit 8 set", "read SPIRX"});
  }
  expected.push_back("GP1.GPSET <- 0x8");
  EXPECT_EQ(read_operations(accesses_to(fw.take_trace(), {"GP1", "SPI0"})), expected);

  EXPECT_EQ(fw.global("Data", 4), kCode);
  EXPECT_EQ(fw.board().converter().timing_violations(), 0u);
}

// The read on a plain register file: SPISTA is fixed, and every SPITX write puts the next
// byte of a script into SPIRX.
class ScriptedSpi : public testing::Test {
 protected:
  void SetUp() override {
    machine().load_elf(full_image());
    machine().reset();
    const std::uint32_t spitx = register_address("SPI0", "SPITX");
    machine().add_access_observer([this, spitx](const BusAccess& a) {
      if (a.write && a.address == spitx && !bytes.empty()) {
        rf.preset("SPI0", "SPIRX", bytes.front());
        bytes.pop_front();
      }
    });
  }
  Machine& machine() { return rf.machine(); }

  RegisterFileBoard rf;
  std::deque<std::uint8_t> bytes;
};

struct Triple {
  std::uint8_t b0, b1, b2;
  std::uint32_t code;
};

constexpr Triple kTriples[] = {
    {0x00, 0x00, 0x3F, 0x00000},  // the low six bits of the third byte are dropped
    {0x00, 0x00, 0x40, 0x00001}, {0x00, 0x00, 0x80, 0x00002}, {0x80, 0x00, 0x00, 0x20000},
    {0x80, 0x00, 0x40, 0x20001}, {0xA5, 0x3C, 0xF0, 0x294F3}, {0x12, 0x34, 0x56, 0x048D1},
    {0xFF, 0xFF, 0xFF, 0x3FFFF},
};

TEST_F(ScriptedSpi, AssemblesTheCodeFromTheFirst18BitsReceived) {
  rf.preset("SPI0", "SPISTA", kSpistaRxOneByte);
  for (const auto& t : kTriples) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "bytes " << +t.b0 << " " << +t.b1 << " " << +t.b2);
    bytes = {t.b0, t.b1, t.b2};
    EXPECT_EQ(call_function(machine(), "CSmode_3Wire").r0, t.code);
  }
}

struct StatusCase {
  std::uint32_t spista;
  bool read_ends;
};

// Only bit 5 ends the first wait and only bit 8 the second, whatever the rest of the FIFO count.
constexpr StatusCase kStatusCases[] = {
    {0x0100, true},
    {0x0300, true},   // one or three bytes in the FIFO
    {0x0200, false},  // two bytes: bit 8 is clear
    {0x0120, false},  // bit 5 set keeps the first wait going
};

TEST_F(ScriptedSpi, StatusWaitsTestSingleBits) {
  for (const auto& c : kStatusCases) {
    SCOPED_TRACE(testing::Message() << "SPISTA 0x" << std::hex << c.spista);
    machine().reset();
    rf.preset("SPI0", "SPISTA", c.spista);
    if (c.read_ends) {
      EXPECT_NO_THROW(call_function(machine(), "CSmode_3Wire", {}, 100'000));
    } else {
      EXPECT_THROW(call_function(machine(), "CSmode_3Wire", {}, 100'000), std::runtime_error);
    }
  }
}

}  // namespace
}  // namespace velmor::systest
