/*
 * Checks the text of a guest-error line: a tick count becomes seconds, and a code address becomes
 * symbol plus offset.
 */
#include "cli/guest_error_log.hpp"

#include <gtest/gtest.h>

namespace velmor::cli {
namespace {

TEST(GuestErrorLog, ALineWithTimeFunctionOffsetAndRegister) {
  SymbolTable symbols;
  symbols.add({"SendString", 0x194, 0x30, true});
  // At 16 ticks per microsecond, 16'000'016 ticks are 1.000001 s; 0x1AE - 0x194 = 0x1a, inside the
  // symbol's 0x30 bytes.
  const GuestError e{16'000'016, 0x1AE, "UART", "COMTX",
                     "write over a byte still waiting, which it replaces"};
  EXPECT_EQ(format_guest_error(e, symbols),
            "guest-error at 1.000001000 s in SendString+0x1a: UART.COMTX: write over a byte still "
            "waiting, which it replaces\n");
  // Code outside every symbol shows as its address.
  EXPECT_EQ(format_guest_error({0, 0x400, "SCB", "AIRCR", "x"}, symbols),
            "guest-error at 0.000000000 s in 0x00000400: SCB.AIRCR: x\n");
}

}  // namespace
}  // namespace velmor::cli
