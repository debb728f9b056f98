// Guest errors: accesses the chip lets pass without a fault but the firmware surely did not
// mean. Each is reported once, with the time, the code address and the register; accesses that
// are fine, and the debugger's, report nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.hpp"
#include "harness/call.hpp"

namespace velmor::test {
namespace {

const std::string kProbe = std::string(VELMOR_TARGETS_DIR) + "/core_probe.elf";

struct Store {
  std::uint32_t address;
  unsigned width;
  std::uint32_t value;
};

struct Case {
  const char* name;
  std::vector<Store> stores;
  const char* reg;   // "" when the stores are fine
  const char* what;  // part of the message
};

const Case kCases[] = {
    // SPI0 is not enabled after reset, so its four-byte transmit FIFO only fills.
    {"spitx_on_a_full_fifo",
     {{0x40004008, 1, 1},
      {0x40004008, 1, 2},
      {0x40004008, 1, 3},
      {0x40004008, 1, 4},
      {0x40004008, 1, 5}},
     "SPI0.SPITX",
     "transmit FIFO is full"},
    // The UART's clock is off after reset, so the first byte waits in the holding register.
    {"comtx_over_a_waiting_byte",
     {{0x40005000, 1, 'A'}, {0x40005000, 1, 'B'}},
     "UART.COMTX",
     "still waiting"},
    {"wrong_watchdog_clear_key", {{0x4000258C, 2, 0x1234}}, "WDT.T3CLRI", "wrong key"},
    {"aircr_without_its_key", {{0xE000ED0C, 4, 0x00000004}}, "SCB.AIRCR", "without the key"},
    {"gpin_is_read_only", {{0x40006014, 1, 0xFF}}, "GP0.GPIN", "read-only"},
    {"spista_is_read_only", {{0x40004400, 2, 0}}, "SPI1.SPISTA", "read-only"},
    {"comlsr_is_read_only", {{0x40005014, 1, 0}}, "UART.COMLSR", "read-only"},
    {"t3val_is_read_only", {{0x40002584, 2, 0}}, "WDT.T3VAL", "read-only"},
    {"cpuid_is_read_only", {{0xE000ED00, 4, 0}}, "SCB.CPUID", "read-only"},
    {"iabr_is_read_only", {{0xE000E300, 4, 1}}, "NVIC.IABR[0]", "read-only"},
    {"fine_stores",
     {{0x4000258C, 2, 0xCCCC},
      {0xE000ED0C, 4, 0x05FA0000},
      {0x40004008, 1, 1},
      {0x40005000, 1, 'A'},
      {0x40006018, 1, 0}},
     "",
     ""},
};

const char* store_function(unsigned width) {
  return width == 1 ? "write8" : width == 2 ? "write16" : "write32";
}

TEST(GuestErrors, EachIsReportedOnceWithTimeCodeAddressAndRegister) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.load_firmware(kProbe);
    Machine& m = board.machine();
    std::vector<GuestError> errors;
    m.on_guest_error([&](const GuestError& e) { errors.push_back(e); });
    Tick before = 0;
    for (const Store& s : c.stores) {
      before = m.now();
      call_function(m, store_function(s.width), {s.address, s.value});
    }
    const bool expected = *c.reg != '\0';
    ASSERT_EQ(errors.size(), expected ? 1u : 0u);
    EXPECT_EQ(m.guest_error_count(), errors.size());
    EXPECT_EQ(m.reset_count(), 1u);  // loading's own reset only: none of this resets the chip
    if (!expected) continue;
    const GuestError& e = errors.front();
    EXPECT_EQ(std::string(e.block) + "." + std::string(e.reg), c.reg);
    EXPECT_NE(std::string(e.what).find(c.what), std::string::npos) << e.what;
    // The store is the first instruction of the function the last store went through.
    EXPECT_EQ(e.pc, m.symbols().find(store_function(c.stores.back().width))->address);
    EXPECT_GE(e.tick, before);
    EXPECT_LE(e.tick, m.now());
  }
}

TEST(GuestErrors, TheDebuggersWritesAreNotTheGuests) {
  Board board;
  board.load_firmware(kProbe);
  const std::uint8_t zero = 0;
  ASSERT_TRUE(board.machine().write_memory(0x40005014, &zero, 1));  // COMLSR, read-only
  EXPECT_EQ(board.machine().guest_error_count(), 0u);
}

}  // namespace
}  // namespace velmor::test
