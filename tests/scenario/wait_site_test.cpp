// Where the shipped firmware's code waits when what it waits for never comes: the loop, and the
// flag or register it polls, read from the loop itself or from the reads it keeps making.
#include "scenario/wait_site.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "board/board.hpp"
#include "harness/call.hpp"

namespace velmor::scenario {
namespace {

class WaitSite : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.load_firmware(VELMOR_FIRMWARE_DIR "/Korlithtest_full.elf");
    board_.machine().add_access_observer([this](const BusAccess& a) {
      if (!a.write) reads_.push_back(a.address);
    });
  }
  // Calls a firmware function that never returns on a board that was not brought up, and
  // leaves the core after `budget` instructions.
  void call_until_stuck(const char* function, std::uint64_t budget = 200'000) {
    EXPECT_THROW(call_function(board_.machine(), function, {}, budget), std::runtime_error);
  }
  std::vector<std::uint32_t> last_reads() const {
    return {reads_.end() - std::min<std::ptrdiff_t>(8, reads_.size()), reads_.end()};
  }

  Board board_;
  std::vector<std::uint32_t> reads_;
};

TEST_F(WaitSite, ALoopOverAFlagIsReadFromItsCode) {
  // One byte to send with the UART interrupt never enabled: the wait for ucTxBufferEmpty.
  write_global(board_.machine(), "nLen", 1, 1);
  call_until_stuck("SendString");
  EXPECT_EQ(describe_wait_site(board_.machine()),
            "SendString+0x22 polling ucTxBufferEmpty (0x20000000)");
}

TEST_F(WaitSite, ALoopThatPollsThroughAFunctionNamesTheRegisterItKeepsReading) {
  // SPI0 never configured: the transfer never ends and SpiSta is called round after round.
  // Wherever the core stands, in the loop or in SpiSta, the answer is the same.
  call_until_stuck("CSmode_3Wire");
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(describe_wait_site(board_.machine(), last_reads()),
              "CSmode_3Wire+0x44 calling SpiSta polling SPI0.SPISTA (0x40004000)")
        << "at " << board_.machine().symbols().describe(board_.machine().reg(15));
    board_.machine().step();
  }
}

}  // namespace
}  // namespace velmor::scenario
