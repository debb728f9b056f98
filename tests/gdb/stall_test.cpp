// A stuck peripheral: the firmware waits for ever by design when a peripheral stops answering.
// velmor-sim's --stall ends such a run and names the wait loop and what it polls; here with the
// UART's clock gated from GDB, and with SPI0 disabled in the middle of a conversion read.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "child_process.hpp"

namespace velmor::gdb {
namespace {

namespace fs = std::filesystem;

const std::string kGdb = "/usr/bin/gdb-multiarch";

struct StuckCase {
  const char* what;
  const char* gdb_commands;  // after `target remote`; the last one detaches
  const char* waiting_in;    // the summary's line
};

const StuckCase kCases[] = {
    {"UART clock gated once a line is being sent",
     "break SendString\ncontinue\ndelete\n"
     "set *(volatile unsigned short *)0x4000202C = 0x007C\n"  // CLKDIS: DISUARTCLK as well
     "detach\n",
     "waiting-in: SendString+0x22 polling ucTxBufferEmpty (0x20000000)"},
    {"SPI0 disabled between the bytes of a conversion read",
     "break SpiTx\ncontinue\ncontinue\ndelete\n"
     "set *(volatile unsigned short *)0x40004010 = 0x0846\n"  // SPICON without ENABLE
     "detach\n",
     "waiting-in: CSmode_3Wire+0x44 calling SpiSta polling SPI0.SPISTA (0x40004000)"},
};

TEST(StuckPeripheral, StallEndsTheRunAndNamesTheWaitLoop) {
  ASSERT_EQ(::access(kGdb.c_str(), X_OK), 0) << "gdb-multiarch (scripts/bootstrap installs it)";
  const fs::path dir = fs::temp_directory_path() / fmt::format("velmor-stall-{}", ::getpid());
  fs::create_directories(dir);
  for (const StuckCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ChildProcess sim(
        {kSimulator, kFirmware, "--gdb", "0", "--gdb-wait", "--serial", "none", "--stall", "50ms"});
    ASSERT_TRUE(sim.started());
    const std::regex listening(R"(127\.0\.0\.1:(\d+))");
    std::smatch match;
    const std::string banner = sim.read_stderr_until(
        [&](const std::string& s) { return std::regex_search(s, match, listening); },
        std::chrono::seconds(10));
    ASSERT_TRUE(std::regex_search(banner, match, listening)) << banner;

    const fs::path script = dir / "stuck.gdb";
    std::ofstream(script) << "set confirm off\ntarget remote :" << match[1] << '\n'
                          << c.gdb_commands;
    ChildProcess debugger({kGdb, "-batch", "-nx", "-x", script.string(), kFirmware});
    EXPECT_EQ(debugger.wait(std::chrono::seconds(60)), 0);

    const auto exit_code = sim.wait(std::chrono::seconds(30));
    const std::string summary =
        sim.stderr_text() +
        sim.read_stderr_until([](const std::string&) { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(exit_code, 4) << summary;
    EXPECT_NE(summary.find("stopped-by: stall"), std::string::npos) << summary;
    EXPECT_NE(summary.find(c.waiting_in), std::string::npos) << summary;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmor::gdb
