// A real GDB session: gdb-multiarch against velmor-sim --gdb-wait running the shipped image.

// GCC 12 with -fsanitize=address warns falsely inside std::regex's std::function members.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "child_process.hpp"
#include "cli/scratch_dir.hpp"

namespace velmor::gdb {
namespace {

namespace fs = std::filesystem;

std::string find_gdb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/gdb-multiarch";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Batch GDB without questions or paging, attached to velmor-sim on `port`.
std::string attach(unsigned port) {
  return fmt::format(
      "set pagination off\nset confirm off\nset width 0\nset remotetimeout 10\n"
      "target remote :{}\n",
      port);
}

// The commands an engineer types in a first session with the board; the Python timer stands in
// for the Ctrl-C that stops the loop left waiting once UrtCfg has cleared COMIEN.
std::string session_script(unsigned port) {
  return attach(port) + R"(break SendResultToUART
continue
print Data
break SendString
continue
print szData
next
next
next
next
watch ucTxBufferEmpty if ucTxBufferEmpty != 0
continue
backtrace
finish
delete 3
print/x pQEL_GP1->GPCON
print UrtCfg(pQEL_UART, 19200, 3, 0)
print/x pQEL_UART->COMDIV
python
import threading
threading.Timer(0.5, lambda: gdb.post_event(lambda: gdb.execute("interrupt"))).start()
end
continue
print/x pQEL_UART->COMIEN
print UrtCfg(pQEL_UART, 9600, 3, 0)
print UrtIntCfg(pQEL_UART, 0x3F)
monitor time
continue
detach
)";
}

class GdbMultiarch : public testing::Test {
 protected:
  void SetUp() override {
    gdb = find_gdb();
    if (gdb.empty())
      GTEST_FAIL() << "gdb-multiarch is not installed (scripts/bootstrap installs it)";
    ASSERT_TRUE(fs::exists(kSimulator)) << kSimulator;
    ASSERT_TRUE(fs::exists(kFirmware)) << kFirmware;
    dir = fs::temp_directory_path() / fmt::format("velmor-gdb-{}", ::getpid());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string gdb;
  fs::path dir;
};

// What gdb-multiarch printed running a script against velmor-sim --gdb-wait on the shipped image.
struct GdbOutput {
  std::string out;
  std::string errors;  // GDB's stderr: monitor output and remote debug lines go there
};

GdbOutput run_gdb(const std::string& gdb, const fs::path& dir,
                  const std::function<std::string(unsigned port)>& script_for) {
  // Port 0: the simulator binds a free port and names it on stderr.
  ChildProcess sim({kSimulator, "--gdb", "0", "--gdb-wait", "--serial", "none", kFirmware});
  EXPECT_TRUE(sim.started());
  const std::regex listening(R"(127\.0\.0\.1:(\d+))");
  std::smatch match;
  const std::string banner = sim.read_stderr_until(
      [&](const std::string& s) { return std::regex_search(s, match, listening); },
      std::chrono::seconds(10));
  if (!std::regex_search(banner, match, listening)) {
    ADD_FAILURE() << banner;
    return {};
  }
  const unsigned port = static_cast<unsigned>(std::stoul(match[1]));

  const fs::path script = dir / "session.gdb";
  std::ofstream(script) << script_for(port);
  const fs::path output = dir / "gdb.out";
  ChildProcess debugger({gdb, "-batch", "-nx", "-x", script.string(), kFirmware}, output.string());
  const auto exit_code = debugger.wait(std::chrono::seconds(90));
  GdbOutput result;
  result.errors = debugger.read_stderr_until([](auto&) { return false; }, std::chrono::seconds(2));
  result.out = test::slurp(output);
  EXPECT_TRUE(exit_code) << "gdb did not finish\n" << result.out << result.errors;
  if (exit_code) {
    EXPECT_EQ(*exit_code, 0) << result.out << result.errors;
  }
  // After the detach or kill the simulator ends on SIGINT, cleanly.
  sim.stop(SIGINT);
  return result;
}

TEST_F(GdbMultiarch, FirstSessionOnTheShippedImage) {
  const auto [out, errors] = run_gdb(gdb, dir, session_script);
  SCOPED_TRACE(out + errors);

  const auto has = [&](const std::string& pattern) {
    return std::regex_search(out, std::regex(pattern));
  };
  EXPECT_TRUE(has(R"(Breakpoint 1, SendResultToUART \(\) at .*Korlithtest\.cpp)"));
  EXPECT_TRUE(has(R"(Breakpoint 2, SendString \(\) at .*Korlithtest\.cpp)"));
  // The line in szData is the one for the code in Data.
  std::smatch data;
  ASSERT_TRUE(std::regex_search(out, data, std::regex(R"(\$1 = (\d+))")));
  const std::string line = fmt::format("ADC1 Data: {:X} \\\\r\\\\n", std::stoul(data[1]));
  EXPECT_TRUE(has(R"(\$2 = ")" + line + R"(")")) << line;
  // Stepping over the wait for the interrupt: the handler runs under the step.
  EXPECT_TRUE(has(R"(\n94\s+while \(ucTxBufferEmpty == 0\) \{\s*\n89\s+for)"));
  // The handler sets the flag; the unwinder sees through the exception frame, and finish
  // returns to the interrupted loop.
  EXPECT_TRUE(has(R"(Hardware watchpoint 3: ucTxBufferEmpty\s+Old value = 0 '\\000'\s+)"
                  R"(New value = 1 '\\001'\s+(0x[0-9a-f]+ in )?UART_Int_Handler \(\))"));
  EXPECT_TRUE(has(R"(#0 .*UART_Int_Handler[^\n]*\n#1  <signal handler called>\n#2 .*SendString)"));
  EXPECT_TRUE(has(R"(<signal handler called>[\s\S]*\n(0x[0-9a-f]+ in )?SendString \(\) at)"));
  EXPECT_TRUE(has(R"(\$3 = 0xaa00)"));
  EXPECT_TRUE(has(R"(\$4 = \d+)"));
  EXPECT_TRUE(has(R"(\$5 = 0x1a)"));  // 19200 baud from the 16 MHz clock
  // UrtCfg clears COMIEN, so the loop waits for ever for its interrupt: Ctrl-C stops it there.
  EXPECT_TRUE(
      has(R"(Program received signal SIGINT, Interrupt\.\s+(0x[0-9a-f]+ in )?SendString \(\))"));
  EXPECT_TRUE(has(R"(\$6 = 0x0)"));
  // Monitor output goes to GDB's stderr.
  EXPECT_TRUE(std::regex_search(errors, std::regex(R"(simulated time \d+\.\d+ s)")));
  // With the UART set back to 9600 baud and its interrupts on, the next line goes out.
  EXPECT_TRUE(has(R"(\$8 = 1\s+Breakpoint 1, SendResultToUART)"));
  EXPECT_TRUE(has(R"(Inferior 1 \(Remote target\) detached)"));
}

// What a user of QEMU or of a debug probe's server takes for granted: the M-profile system
// registers, the memory map with `load` through the flash packets, the whole System Control
// Space, and a monitor command GDB's script goes on after.
std::string probe_habits_script(unsigned port) {
  return attach(port) + R"(info registers msp psp primask basepri faultmask control
info mem
break SendString
continue
set $primask = 1
set $basepri = 0x40
info registers primask basepri
set $primask = 0
set $basepri = 0
print $msp == $sp
x/2wx 0xE000E000
set var *(unsigned char *)0xE000E411 = 0x40
x/1bx 0xE000E411
monitor frobnicate
echo after the monitor command\n
delete
awatch pQEL_SPI0->SPITX
continue
delete
set debug remote 1
load
set debug remote 0
break SendString
continue
kill
)";
}

TEST_F(GdbMultiarch, SystemRegistersMemoryMapAndLoad) {
  const auto [out, errors] = run_gdb(gdb, dir, probe_habits_script);
  SCOPED_TRACE(out + errors);
  const auto has = [&](const std::string& pattern) {
    return std::regex_search(out, std::regex(pattern));
  };
  // At the reset vector: the initial stack pointer from the vector table, nothing masked.
  EXPECT_TRUE(has(R"(msp\s+0x20000450\s+\d+\npsp\s+0x0\s+0\nprimask\s+0x0\s+0\n)"
                  R"(basepri\s+0x0\s+0\nfaultmask\s+0x0\s+0\ncontrol\s+0x0\s+0\n)"));
  EXPECT_TRUE(has(R"(0x00000000 0x00020000 flash blocksize 0x400)"));
  EXPECT_TRUE(has(R"(0x20000000 0x20002000 rw)"));
  EXPECT_TRUE(has(R"(0x40000000 0x40100000 rw)"));
  EXPECT_TRUE(has(R"(0xe000e000 0xe000f000 rw)"));
  EXPECT_TRUE(has(R"(primask\s+0x1\s+1\nbasepri\s+0x40\s+64\n)"));
  EXPECT_TRUE(has(R"(\$1 = true)"));
  EXPECT_TRUE(has(R"(0xe000e000:\s+0x00000000\s+0x00000001)"));
  EXPECT_TRUE(has(R"(0xe000e411:\s+0x40)"));
  EXPECT_TRUE(std::regex_search(errors, std::regex("unknown monitor command 'frobnicate'")));
  EXPECT_TRUE(has("after the monitor command"));
  EXPECT_EQ(errors.find("Protocol error"), std::string::npos);
  // The firmware's SPI transmit register reads back 0 and is written 0: awatch sees the write.
  EXPECT_TRUE(
      has(R"(Hardware access \(read/write\) watchpoint \d+: pQEL_SPI0->SPITX\s+Value = 0)"));
  // `load` erases and writes the flash with the flash packets; the image runs again after it.
  for (const char* packet : {"vFlashErase:", "vFlashWrite:", "vFlashDone"}) {
    EXPECT_TRUE(std::regex_search(errors, std::regex(std::string("Sending packet: \\$") + packet)))
        << packet;
  }
  EXPECT_TRUE(has(R"(Loading section \.text, size 0x[0-9a-f]+ lma 0x0\n)"));
  EXPECT_TRUE(
      has(R"(Start address 0x[0-9a-f]+, load size \d+\n[\s\S]*Breakpoint \d+, SendString \(\))"));
}

}  // namespace
}  // namespace velmor::gdb
