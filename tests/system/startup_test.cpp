// From reset to main: the stack pointer and every byte of the RAM layout at main's entry,
// and a reset in the middle of the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "board/analog_source.hpp"
#include "system/firmware_on_board.hpp"

namespace velmor::systest {
namespace {

constexpr std::uint32_t kRamBase = 0x20000000;
constexpr std::uint32_t kLayoutBytes = 0x450;  // globals, szData, gap and stack: 1104 bytes
constexpr std::uint32_t kInitialSp = 0x20000450;
constexpr int kSp = 13;

std::array<std::uint8_t, kLayoutBytes> layout_bytes(Machine& m) {
  std::array<std::uint8_t, kLayoutBytes> ram{};
  EXPECT_TRUE(m.read_memory(kRamBase, ram.data(), ram.size()));
  return ram;
}

bool all_zero(const std::array<std::uint8_t, kLayoutBytes>& ram) {
  return std::all_of(ram.begin(), ram.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(StartUp, MainStartsWithTheWholeLayoutZeroAndTheStackEmptyAndLeavesTheRestOfSram) {
  FirmwareOnBoard fw;
  std::vector<std::uint8_t> garbage(8 * 1024);
  for (std::size_t k = 0; k < garbage.size(); ++k) garbage[k] = static_cast<std::uint8_t>(0xA5 ^ k);
  ASSERT_TRUE(fw.machine().write_memory(kRamBase, garbage.data(), garbage.size()));
  fw.board().reset(ResetCause::PowerOn);
  fw.take_trace();

  ASSERT_TRUE(fw.run_to("main"));
  EXPECT_EQ(fw.machine().reg(kSp), kInitialSp);
  EXPECT_TRUE(all_zero(layout_bytes(fw.machine())));
  // SRAM above the stack is not the firmware's: start-up leaves it as it was.
  std::vector<std::uint8_t> above(garbage.size() - kLayoutBytes);
  ASSERT_TRUE(fw.machine().read_memory(kInitialSp, above.data(), above.size()));
  EXPECT_TRUE(std::equal(above.begin(), above.end(), garbage.begin() + kLayoutBytes));
  // Nothing before main touches a peripheral or the NVIC.
  EXPECT_TRUE(fw.take_trace().empty());
}

TEST(StartUp, AResetWhileTheLoopRunsClearsEveryGlobalAndTheLinesResume) {
  FirmwareOnBoard fw;
  fw.board().converter().set_input(parse_input_source("ramp:0x100:0x3FF00:30ms", kDefaultVref, 1));
  ASSERT_TRUE(fw.run_until_lines(2));
  fw.run_for(milliseconds(7));  // into the middle of the third line
  ASSERT_NE(fw.global("i", 1), 0u);

  fw.board().reset(ResetCause::External);
  ReadConversions reads(fw.board());
  ASSERT_TRUE(fw.run_to("main"));
  EXPECT_TRUE(all_zero(layout_bytes(fw.machine())));

  fw.board().terminal().clear_received();
  ASSERT_TRUE(fw.run_until_lines(4));
  const auto lines = parse_report_lines(fw.board().terminal().received());
  ASSERT_GE(reads.codes().size(), lines.size());
  // The first line after the reset may follow the remains of a frame that the reset cut off;
  // every later one is whole and carries the code of its own conversion.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k) + " after the reset");
    ASSERT_TRUE(lines[k].has_value());
    EXPECT_EQ(*lines[k], reads.codes()[k]);
  }
}

}  // namespace
}  // namespace velmor::systest
