/*
 * Runs probe firmware on a complete simulated board and checks what can be seen from outside:
 * converter reads, UART output, resets and instruction counts. Most tests load the firmware into a
 * fresh board, run the machine to a given tick, then read the program's global variables through
 * its symbol table. Callbacks record when bytes and resets happen, so they have to be registered
 * before the run they observe.
 */
#include "board/board.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmor::test {
namespace {

// Register bits as literal values, apart from the generated constants the models use, so that
// a slip in those shows here.
constexpr std::uint8_t COMIEN_ETBEI_EN = 0x02;
constexpr std::uint8_t COMIIR_STA_TXBUFEMPTY = 0x02;
constexpr std::uint16_t CLKCON0_CD_DIV8 = 0x0003;

const std::string kProbe = std::string(VELMOR_TARGETS_DIR) + "/devices_probe.elf";

// Copies four bytes straight into a host integer, so a smaller variable brings its neighbours
// along and the caller must mask them off. An unknown name records a failure and returns 0.
std::uint32_t global(Machine& m, const char* name) {
  auto symbol = m.symbols().find(name);
  EXPECT_TRUE(symbol) << name;
  std::uint32_t value = 0;
  if (symbol) m.read_memory(symbol->address, &value, 4);
  return value;
}

TEST(Board, MapsEveryPeripheralByName) {
  Board board;
  for (const char* name : {"GP0", "GP1", "GP2", "SPI0", "SPI1", "UART", "CLKCTL", "WDT"}) {
    EXPECT_NE(board.device(name), nullptr) << name;
  }
  EXPECT_EQ(board.device("SPI2"), nullptr);
  EXPECT_EQ(board.device("GP1"), &board.gpio(1));
  EXPECT_EQ(board.device("UART"), &board.uart());
}

TEST(Board, ProgramReadsTheConverterAndItsUartFramesDecodeAt9600Baud) {
  Board board;
  board.load_firmware(kProbe);
  board.converter().set_input(parse_input_source("const:0x294F3", board.converter().vref(), 0));
  std::vector<Tick> byte_times;
  board.terminal().on_byte([&](std::uint8_t, Tick when) { byte_times.push_back(when); });
  Machine& m = board.machine();
  // Four frames at 9600 baud take about 4.2 ms, so 10 ms leaves room for start-up and the
  // conversion.
  EXPECT_EQ(m.run_until(milliseconds(10)), StopReason::Deadline);
  ASSERT_FALSE(m.lockup().has_value()) << m.lockup()->cause;
  EXPECT_EQ(global(m, "done"), 1u);
  EXPECT_EQ(global(m, "adc_code"), 0x294F3u);
  // The 18-bit code arrives left-aligned in three bytes: 0x294F3 shifted left by 6 is 0xA53CC0.
  // The mask drops the fourth byte that `global` reads.
  EXPECT_EQ(global(m, "adc_bytes") & 0xFFFFFF, 0xC03CA5u);  // A5 3C C0 in memory order
  EXPECT_EQ(board.converter().timing_violations(), 0u);
  EXPECT_EQ(board.converter().reads(), 1u);
  EXPECT_EQ(board.terminal().received(), "OK\r\n");
  EXPECT_EQ(board.terminal().framing_errors(), 0u);
  // Back to back, one frame every 10 bit times of 1666.4 ticks.
  ASSERT_EQ(byte_times.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(double(byte_times[i] - byte_times[i - 1]), 16664, 2);
}

TEST(Board, DebuggerReadsOfUartRegistersHaveNoSideEffects) {
  Board board;
  board.load_firmware(kProbe);
  board.machine().run_until(milliseconds(10));  // "OK\r\n" has gone: THR empty
  board.uart().write(0x04 /* COMIEN */, 1, COMIEN_ETBEI_EN);
  std::uint8_t iir = 0;
  // Reading twice is the point: if the first read cleared the pending cause, the second would
  // return a different value.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(board.machine().read_memory(0x40005008 /* COMIIR */, &iir, 1));
    EXPECT_EQ(iir, COMIIR_STA_TXBUFEMPTY);
  }
}

TEST(Board, NeverConfiguredWatchdogResetsTheChipAtItsTimeOut) {
  Board board;
  board.load_firmware(kProbe);
  std::vector<std::pair<ResetCause, Tick>> resets;
  // Registered after loading, so the reset that loading performs is not among those recorded.
  board.machine().on_reset([&](ResetCause c) { resets.emplace_back(c, board.machine().now()); });
  const unsigned before = board.machine().reset_count();
  // Stops one tick short of the 32 s time-out to show that the reset does not come early.
  board.machine().run_until(milliseconds(32000) - 1);
  EXPECT_TRUE(resets.empty());
  EXPECT_EQ(global(board.machine(), "boot_count"), 1u);
  // The extra 10 ms lets the restarted program finish and send its second "OK"; the terminal keeps
  // the text from before the reset.
  board.machine().run_until(milliseconds(32010));
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0].first, ResetCause::Watchdog);
  EXPECT_NEAR(double(resets[0].second), double(milliseconds(32000)), 2);
  EXPECT_EQ(board.machine().reset_count(), before + 1);
  EXPECT_EQ(global(board.machine(), "boot_count"), 2u) << "SRAM kept, program ran again";
  EXPECT_EQ(global(board.machine(), "done"), 1u);
  EXPECT_EQ(board.terminal().received(), "OK\r\nOK\r\n");
}

TEST(Board, CoreDividerSlowsInstructionsAndResetRestoresIt) {
  Board board;
  board.load_firmware(kProbe);
  // Dividing by 8 makes each instruction last 8 ticks, so 800 ticks hold about 100 instructions.
  // After the reset the divider is 1 again and the same span holds about 800.
  board.clock_control().write(0x00 /* CLKCON0 */, 2, CLKCON0_CD_DIV8);
  const auto i0 = board.machine().instructions();
  board.machine().run_until(board.machine().now() + 800);
  EXPECT_NEAR(double(board.machine().instructions() - i0), 100, 1);
  board.reset(ResetCause::External);
  const auto i1 = board.machine().instructions();
  board.machine().run_until(board.machine().now() + 800);
  EXPECT_NEAR(double(board.machine().instructions() - i1), 800, 1);
}

}  // namespace
}  // namespace velmor::test
