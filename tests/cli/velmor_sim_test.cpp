// velmor-sim as engineers run it: the real binary on the shipped firmware image.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "process.hpp"
#include "scratch_dir.hpp"
#include "uart_decoder.hpp"
#include "vcd_reader.hpp"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::map<std::string, std::string> summary_of(const std::string& err) {
  std::map<std::string, std::string> fields;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

// The word after `prefix` in a complete line of stderr ("/dev/pts/5" of "serial on /dev/pts/5"),
// or "" while that line has not come.
std::string announced(const std::string& err, const std::string& prefix) {
  const auto at = err.find(prefix);
  if (at == std::string::npos) return "";
  const auto begin = at + prefix.size();
  const auto line_end = err.find('\n', begin);
  if (line_end == std::string::npos) return "";
  return err.substr(begin, err.find_first_of(", \n", begin) - begin);
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class VelmorSim : public ScratchDirTest {};

TEST_F(VelmorSim, FiveLinesOfAFullScaleInput) {
  const Finished r = run_sim({kFirmware, "--lines", "5", "--input", "const:0x3FFFF"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, repeat("ADC1 Data: 3FFFF \r\n", 5));
  auto s = summary_of(r.err);
  EXPECT_EQ(s["lines"], "5");
  EXPECT_EQ(s["bytes-sent"], "95");
  EXPECT_EQ(s["faults"], "0");
  EXPECT_EQ(s["guest-errors"], "0");
  EXPECT_EQ(s["timing-violations"], "0");
  EXPECT_EQ(s["stopped-by"], "lines");
  // 95 bytes of 10 bits at 9600 baud take at least 99 ms.
  EXPECT_GE(std::stod(s["simulated-time"]), 0.099);
  EXPECT_GE(std::stoul(s["conversions"]), 5u);
  EXPECT_GT(std::stoul(s["stack-high-water"]), 0u);
  EXPECT_LE(std::stoul(s["stack-high-water"]), 1024u);
  const double busy = std::stod(s["cpu-busy"]);
  EXPECT_GT(busy, 0.0);
  EXPECT_LE(busy, 1.0);
}

// Whichever bound comes first ends the run: here the duration.
TEST_F(VelmorSim, DurationStopsAtThatSimulatedTime) {
  const Finished r =
      run_sim({kFirmware, "--duration", "50ms", "--lines", "1000", "--serial", "none"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  auto s = summary_of(r.err);
  EXPECT_EQ(s["simulated-time"], "0.050000000 s");
  EXPECT_EQ(s["simulated-ticks"], "800000");
  EXPECT_EQ(s["stopped-by"], "duration");
}

// The TX pin of the VCD, decoded as 9600 8N1, must carry the very bytes of stdout.
TEST_F(VelmorSim, VcdTxPinCarriesTheSameBytesAsStdout) {
  const Finished r = run_sim({kFirmware, "--lines", "3", "--vcd", path("run.vcd")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Vcd vcd = parse_vcd(slurp(path("run.vcd")));
  EXPECT_EQ(decode_uart(vcd.signal("P0_2_TX"), vcd.units_per_second), r.out);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  // Every conversion is a CNV pulse and 24 SCLK cycles.
  const auto rising = [&](const std::string& name) {
    const auto& e = vcd.signal(name);
    return std::count_if(e.begin() + 1, e.end(), [](const Edge& x) { return x.level; });
  };
  auto s = summary_of(r.err);
  const long conversions = std::stol(s["conversions"]);
  EXPECT_GE(rising("P1_3_CNV"), conversions);
  EXPECT_EQ(rising("P1_5_SCLK") % 24, 0) << rising("P1_5_SCLK");
}

// The same file read by sigrok, as PulseView reads it.
TEST_F(VelmorSim, SigrokDecodesTheVcdIntoTheSameLines) {
  ASSERT_EQ(std::system("command -v sigrok-cli >/dev/null 2>&1"), 0)
      << "sigrok-cli is not installed (scripts/bootstrap installs it)";
  const Finished r = run_sim({kFirmware, "--lines", "2", "--vcd", path("run.vcd")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string command = "sigrok-cli -i " + path("run.vcd") +
                              " -I vcd:downsample=625 -P uart:rx=P0_2_TX:baudrate=9600 "
                              "-A uart=rx-data > " +
                              path("decoded.txt");
  ASSERT_EQ(std::system(command.c_str()), 0);
  // One "uart-1: 41" line per byte, in hexadecimal.
  std::istringstream in(slurp(path("decoded.txt")));
  std::string prefix, hex, bytes;
  while (in >> prefix >> hex) bytes += static_cast<char>(std::stoul(hex, nullptr, 16));
  EXPECT_EQ(bytes, r.out);
}

// The converter's reads in the firmware's SPI mode (CPOL 0, sampled on the falling edge, CS on
// CNV), as a logic analyser decodes them: three bytes a read, the code in the first 18 bits.
TEST_F(VelmorSim, SigrokDecodesTheConverterReadsInTheFirmwaresSpiMode) {
  ASSERT_EQ(std::system("command -v sigrok-cli >/dev/null 2>&1"), 0) << "scripts/bootstrap";
  for (const std::uint32_t code : {0x00000u, 0x3FFFFu, 0x2AAAAu, 0x15555u, 0x1F3A2u}) {
    SCOPED_TRACE(code);
    const Finished r = run_sim({kFirmware, "--lines", "2", "--input",
                                "const:" + std::to_string(code), "--vcd", path("run.vcd"), "-q"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string command = "sigrok-cli -i " + path("run.vcd") +
                                " -I vcd:downsample=125 -P spi:clk=P1_5_SCLK:miso=P1_4_MISO:"
                                "cs=P1_3_CNV:cpol=0:cpha=1:wordsize=24 -A spi=miso-data > " +
                                path("decoded.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(slurp(path("decoded.txt")));  // "spi-1: 7CE880" a read
    std::string prefix, hex;
    int reads = 0;
    while (in >> prefix >> hex) {
      ++reads;
      EXPECT_EQ(std::stoul(hex, nullptr, 16), code << 6) << hex;
    }
    EXPECT_GE(reads, 2);
  }
}

TEST_F(VelmorSim, TraceShowsEveryByteWrittenToTheUart) {
  const Finished r =
      run_sim({kFirmware, "--lines", "2", "--trace", path("run.trace"), "--trace-filter", "UART"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream in(slurp(path("run.trace")));
  std::string line, sent;
  std::getline(in, line);
  EXPECT_EQ(line[0], '#');
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string time, unit, pc, reg, bits, dir, value, rest;
    words >> time >> unit >> pc >> reg >> bits >> dir >> value;
    EXPECT_EQ(time.size() - time.find('.'), 5u) << line;  // four decimals: every tick exact
    EXPECT_EQ(unit, "us") << line;
    EXPECT_EQ(reg.rfind("UART.", 0), 0u) << line;
    EXPECT_TRUE(bits == "8" || bits == "16" || bits == "32") << line;
    EXPECT_TRUE(dir == "R" || dir == "W") << line;
    ASSERT_EQ(value.rfind("0x", 0), 0u) << line;
    EXPECT_FALSE(words >> rest) << line;
    if (reg == "UART.COMTX" && dir == "W") {
      sent += static_cast<char>(std::stoul(value, nullptr, 16));
    }
  }
  // The run ends when the last line's stop bit is on the wire; by then the firmware may have
  // handed the UART the first byte of the next line.
  ASSERT_GE(sent.size(), r.out.size());
  EXPECT_EQ(sent.substr(0, r.out.size()), r.out);
  EXPECT_LE(sent.size() - r.out.size(), 1u) << sent;
}

TEST_F(VelmorSim, SameInputsGiveTheSameOutputAndWaveform) {
  const std::vector<std::string> args = {
      kFirmware, "--lines", "4", "--input", "noise:0x100+const:0x20000", "--seed", "42", "--vcd"};
  auto a = args, b = args;
  a.push_back(path("a.vcd"));
  b.push_back(path("b.vcd"));
  const Finished ra = run_sim(a), rb = run_sim(b);
  ASSERT_EQ(ra.exit_code, 0) << ra.err;
  EXPECT_EQ(ra.out, rb.out);
  EXPECT_EQ(slurp(path("a.vcd")), slurp(path("b.vcd")));
}

// Lines come out of the pty for a second program; what it types reaches the RX pin.
TEST_F(VelmorSim, PtyConnectsTheUartToAnotherProgram) {
  Child sim({kFirmware, "--serial", "pty", "--realtime", "--duration", "20s", "--input",
             "const:0x1ABCD", "--vcd", path("pty.vcd")});
  std::string pty;
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string& err) { return !(pty = announced(err, "serial on ")).empty(); }, 10s))
      << sim.err_so_far();
  EXPECT_EQ(pty.rfind("/dev/pts/", 0), 0u) << pty;
  const int fd = ::open(pty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << pty;

  std::string got;
  const auto end = std::chrono::steady_clock::now() + 10s;
  // The first line may be cut: the port was opened while the firmware was sending.
  while (std::count(got.begin(), got.end(), '\n') < 3 && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[256];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
  }
  EXPECT_NE(got.find("\nADC1 Data: 1ABCD \r\nADC1 Data: 1ABCD \r\n"), std::string::npos) << got;

  const std::string typed = "Hi\r";
  ASSERT_EQ(::write(fd, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::this_thread::sleep_for(200ms);  // three frames take 3 ms at 9600 baud
  kill(sim.pid(), SIGINT);
  const Finished r = sim.finish(10s);
  ::close(fd);
  EXPECT_EQ(r.exit_code, 130) << r.err;  // interrupted before its --duration
  EXPECT_EQ(summary_of(r.err)["stopped-by"], "interrupt");
  const Vcd vcd = parse_vcd(slurp(path("pty.vcd")));
  EXPECT_EQ(decode_uart(vcd.signal("P0_1_RX"), vcd.units_per_second), typed);
}

// A real terminal program on the pseudo-terminal, as an engineer would open it.
TEST_F(VelmorSim, PicocomOnThePtyShowsTheLines) {
  ASSERT_EQ(std::system("command -v picocom >/dev/null"), 0)
      << "picocom is not installed (scripts/bootstrap installs it)";
  Child sim({kFirmware, "--serial", "pty", "--realtime", "--duration", "20s", "--input",
             "const:0x2BEEF", "-q"});
  std::string pty;
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string& err) { return !(pty = announced(err, "serial on ")).empty(); }, 10s))
      << sim.err_so_far();
  const std::string seen = path("picocom.out");
  // Killed after a while: picocom runs until it is told to quit. With -x it does not take
  // the end of its empty standard input for a quit.
  const std::string command = "timeout -s KILL 2 picocom -b 9600 -q --nolock -x 10000 " + pty +
                              " </dev/null >" + seen + " 2>&1";
  (void)std::system(command.c_str());
  kill(sim.pid(), SIGINT);
  sim.finish(10s);
  const std::string got = slurp(seen);
  EXPECT_NE(got.find("\nADC1 Data: 2BEEF \r\nADC1 Data: 2BEEF \r\n"), std::string::npos) << got;
}

TEST_F(VelmorSim, CtrlCEndsAnUnboundedRunCleanlyWithTheSummary) {
  Child sim({kFirmware, "--fast"});
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string&) { return sim.out_so_far().find('\n') != std::string::npos; }, 10s));
  kill(sim.pid(), SIGINT);
  const Finished r = sim.finish(10s);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto s = summary_of(r.err);
  EXPECT_EQ(s["stopped-by"], "interrupt");
  EXPECT_GT(std::stoul(s["lines"]), 0u);
}

TEST_F(VelmorSim, ExternalResetRestartsTheFirmware) {
  const Finished r = run_sim({kFirmware, "--duration", "100ms", "--reset-at", "30ms", "--reset-at",
                              "60ms", "--input", "const:0x3FFFF"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = summary_of(r.err);
  EXPECT_EQ(s["resets"], "2");
  // Lines go on after each reset; the ones cut by a reset are lost, as on the board.
  EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  EXPECT_NE(r.out.rfind("ADC1 Data: 3FFFF \r\n"), std::string::npos);
}

// --gdb-wait holds the core until a debugger says continue; the run then ends at its --lines.
TEST_F(VelmorSim, GdbWaitHoldsTheCoreUntilTheDebuggerContinues) {
  Child sim({kFirmware, "--gdb", "0", "--gdb-wait", "--lines", "1", "--input", "const:0x2F00D"});
  std::string port;
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string& err) {
        return !(port = announced(err, "GDB server on 127.0.0.1:")).empty();
      },
      10s))
      << sim.err_so_far();

  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Held at reset: nothing comes out while the debugger says nothing.
  sim.read_err_until([](const std::string&) { return false; }, 300ms);
  EXPECT_TRUE(sim.out_so_far().empty()) << sim.out_so_far();
  const std::string go = "$c#63";
  ASSERT_EQ(write(sock, go.data(), go.size()), static_cast<ssize_t>(go.size()));
  const Finished r = sim.finish(20s);
  close(sock);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "ADC1 Data: 2F00D \r\n");
  EXPECT_EQ(summary_of(r.err)["stopped-by"], "lines");
}

// A copy of the image whose reset vector points where no memory is: the first fetch faults.
std::string faulting_image(const std::string& dir) {
  std::string elf = slurp(kFirmware);
  std::uint32_t phoff = 0;
  std::uint16_t phnum = 0, phentsize = 0;
  std::memcpy(&phoff, &elf[28], 4);
  std::memcpy(&phentsize, &elf[42], 2);
  std::memcpy(&phnum, &elf[44], 2);
  for (unsigned i = 0; i < phnum; ++i) {
    const char* ph = &elf[phoff + i * phentsize];
    std::uint32_t type, offset, vaddr, filesz;
    std::memcpy(&type, ph, 4);
    std::memcpy(&offset, ph + 4, 4);
    std::memcpy(&vaddr, ph + 8, 4);
    std::memcpy(&filesz, ph + 16, 4);
    if (type == 1 && vaddr == 0 && filesz >= 8) {
      const std::uint32_t nowhere = 0x3000'0001;  // Thumb address outside flash and SRAM
      std::memcpy(&elf[offset + 4], &nowhere, 4);
    }
  }
  const std::string path = dir + "/fault.elf";
  std::ofstream(path, std::ios::binary) << elf;
  return path;
}

TEST_F(VelmorSim, FirmwareFaultEndsTheRunWithCode3AndTheHandler) {
  const Finished r =
      run_sim({faulting_image(dir_.string()), "--duration", "1s", "--trace", path("fault.trace")});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  auto s = summary_of(r.err);
  EXPECT_EQ(s["stopped-by"], "fault");
  EXPECT_NE(s["faults"].find("HardFault"), std::string::npos) << s["faults"];
  EXPECT_TRUE(fs::exists(path("fault.trace")));  // the trace up to the fault is kept

  // --quiet drops the summary, not the line that names the fault.
  const Finished quiet = run_sim({faulting_image(dir_.string()), "--duration", "1s", "-q"});
  EXPECT_EQ(quiet.exit_code, 3);
  EXPECT_EQ(quiet.err.rfind("velmor-sim: fault: HardFault_Handler: ", 0), 0u) << quiet.err;
  EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;
}

TEST_F(VelmorSim, BadInputGetsOneLineAndTheRightCode) {
  const std::string text_file = path("notes.txt");
  std::ofstream(text_file) << "not an ELF\n";
  const std::string truncated = path("truncated.elf");
  std::ofstream(truncated, std::ios::binary) << slurp(kFirmware).substr(0, 200);
  const std::string unreadable = path("locked.elf");
  std::ofstream(unreadable, std::ios::binary) << slurp(kFirmware);
  fs::permissions(unreadable, fs::perms::none);
  const bool root = geteuid() == 0;  // root reads any file
  const std::string csv_scenario = path("csv.yaml");
  std::ofstream(csv_scenario) << "version: 1\nsteps:\n  - set-input: csv:none.csv\n";

  const struct {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{path("missing.elf")}, 1, "missing.elf: No such file or directory"},
      {{text_file, "--lines", "1"}, 1, "notes.txt"},
      {{truncated, "--lines", "1"}, 1, "truncated.elf"},
      {{"/bin/true", "--lines", "1"}, 1, "/bin/true"},
      {{dir_.string(), "--lines", "1"}, 1, dir_.string()},
      {{kFirmware, "--input", "bogus:1"}, 2, "--input"},
      {{kFirmware, "--input", "csv:" + path("none.csv")}, 1, "none.csv: cannot open"},
      {{kFirmware, "--input", "csv:" + dir_.string()}, 1, "is a directory"},
      {{kFirmware, "--input", "const:6v"}, 2, "above the reference"},
      {{kFirmware, "--bogus"}, 2, "--bogus"},
      {{kFirmware, "--lines", "x"}, 2, "--lines"},
      {{kFirmware, "--vcd", path("no-dir/run.vcd"), "--lines", "1"}, 1, "no-dir/run.vcd"},
      {{kFirmware, "--gdb", "-1"}, 2, "--gdb"},
      // A scenario file that cannot be read is a failure, as an --input file is; one that is
      // not a scenario (here: endless) a usage error.
      {{kFirmware, "--scenario", path("none.yaml")}, 1, "none.yaml: No such file or directory"},
      {{kFirmware, "--scenario", csv_scenario}, 1, "csv.yaml:3:16: set-input: "},
      {{kFirmware, "--scenario", "/dev/zero"}, 2, "larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    const Finished r = run_sim(c.args, 20s);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.exit_code, c.code) << shown << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
    EXPECT_EQ(r.err.rfind("velmor-sim: ", 0), 0u) << shown << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << r.err;
  }
  if (!root) {
    const Finished r = run_sim({unreadable, "--lines", "1"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  }
}

// A run that ran, whatever its verdict, leaves the waveform that shows why.
TEST_F(VelmorSim, ARunThatRanKeepsItsWaveformWhateverItsVerdict) {
  const std::string failing_scenario = path("fails.yaml");
  std::ofstream(failing_scenario) << "version: 1\nsteps:\n  - expect-line: {code: 0x3FFFF}\n";
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{faulting_image(dir_.string()), "--duration", "1s"}, 3},
      {{kFirmware, "--stall", "1ms"}, 4},
      {{kFirmware, "--fail-text", "ADC1"}, 5},
      {{kFirmware, "--scenario", failing_scenario, "--input", "const:0"}, 6},
      {{kFirmware, "--timeout", "10ms"}, 42},
  };
  for (const auto& c : cases) {
    std::ofstream(path("run.vcd")) << "an old waveform";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--vcd", path("run.vcd"), "--serial", "none", "-q"});
    const Finished r = run_sim(args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(slurp(path("run.vcd")).rfind("$version", 0), 0u) << c.code;
  }
}

TEST_F(VelmorSim, AFailedRunLeavesExistingOutputFilesAlone) {
  const std::string vcd = path("keep.vcd"), trace = path("keep.trace");
  std::ofstream(vcd) << "precious waveform";
  std::ofstream(trace) << "precious trace";
  const std::string broken = path("broken.elf");
  std::ofstream(broken) << "\x7f"
                           "ELF garbage";
  const std::vector<std::vector<std::string>> failing = {
      {broken, "--vcd", vcd, "--trace", trace},                        // not loadable
      {kFirmware, "--vcd", vcd, "--trace", trace, "--lines", "0"},     // usage error
      {kFirmware, "--vcd", vcd, "--trace", trace, "--input", "nope"},  // bad input
  };
  for (const auto& args : failing) {
    const Finished r = run_sim(args);
    EXPECT_NE(r.exit_code, 0) << r.err;
  }
  EXPECT_EQ(slurp(vcd), "precious waveform");
  EXPECT_EQ(slurp(trace), "precious trace");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 3);  // no temporary files left
}

}  // namespace
}  // namespace velmor::test
