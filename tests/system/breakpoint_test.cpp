// Breakpoints in the shipped image where Unicorn runs a block as one unit.
#include <gtest/gtest.h>

#include "firmware_on_board.hpp"

namespace velmor::systest {
namespace {

// The shipped image's report loop runs an IT block for every line: a breakpoint on its first
// conditional instruction stops there.
TEST(Breakpoints, StopInsideTheItBlockOfTheReportLoop) {
  FirmwareOnBoard fw;
  Machine& m = fw.machine();
  const auto function = m.symbols().find("SendResultToUART");
  ASSERT_TRUE(function);
  std::optional<std::uint32_t> inside;
  for (std::uint32_t at = function->address; at < function->address + function->size;) {
    std::uint16_t hw = 0;
    m.read_memory(at, &hw, 2);
    if ((hw & 0xFF00) == 0xBF00 && (hw & 0xF) != 0) {
      inside = at + 2;
      break;
    }
    at += (hw & 0xF800) >= 0xE800 ? 4 : 2;
  }
  ASSERT_TRUE(inside) << "no IT block in SendResultToUART";
  m.add_breakpoint(*inside);
  EXPECT_EQ(m.run_until(m.now() + milliseconds(200)), StopReason::Breakpoint);
  EXPECT_EQ(m.reg(15), *inside);
}

}  // namespace
}  // namespace velmor::systest
