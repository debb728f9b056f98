// The serial port as scripts and terminals use it: pacing to the line, a fixed link to the pty,
// holding the core until a program opens the port, the UART on stdio, and the signal of a
// terminal that closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "process.hpp"
#include "scratch_dir.hpp"
#include "uart_decoder.hpp"
#include "vcd_reader.hpp"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The value of "name: value" in a summary, or "".
std::string field(const std::string& text, const std::string& name) {
  const auto at = text.find("\n" + name + ": ");
  if (at == std::string::npos) return "";
  const auto begin = at + name.size() + 3;
  return text.substr(begin, text.find_first_of("\r\n", begin) - begin);
}

// The word after `prefix` on a complete line, or "" while it has not come.
std::string announced(const std::string& err, const std::string& prefix) {
  const auto at = err.find(prefix);
  if (at == std::string::npos || err.find('\n', at) == std::string::npos) return "";
  const auto begin = at + prefix.size();
  return err.substr(begin, err.find_first_of(", \n", begin) - begin);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

// True while process `pid` is blocked in poll(). A run that is not paced blocks there only
// while it waits for a reader that has fallen a buffer behind.
bool blocked_in_poll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;  // the system call a blocked process is in; "running" while it runs
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// velmor-sim on a terminal of its own, as a user starts it in a terminal window: stdin, stdout
// and stderr on a pseudo-terminal that is its controlling terminal.
class OnTerminal {
 public:
  explicit OnTerminal(std::vector<std::string> args) {
    args.insert(args.begin(), kSimBinary);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execv(kSimBinary.c_str(), argv.data());
      _exit(127);
    }
  }
  ~OnTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  int master() const { return master_; }
  const std::string& seen() const { return seen_; }

  // Reads the terminal until `text` has come; false at the time limit.
  bool read_until(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (seen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !pump(50)) return false;
    }
    return true;
  }
  // Reads until `text` has come `times` more times; false at the time limit.
  bool read_more(const std::string& text, std::size_t times, std::chrono::milliseconds limit) {
    const std::size_t want = occurrences(seen_, text) + times;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (occurrences(seen_, text) < want) {
      if (std::chrono::steady_clock::now() > end || !pump(50)) return false;
    }
    return true;
  }
  // Reads the terminal until the program has read all that was typed, then what it has sent
  // until then; false at the time limit.
  bool read_until_typing_taken(std::chrono::milliseconds limit) {
    const int typed_queue = ::open(ptsname(master_), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (typed_queue < 0) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    int waiting = 1;
    while (ioctl(typed_queue, FIONREAD, &waiting) == 0 && waiting > 0 &&
           std::chrono::steady_clock::now() < end) {
      pump(5);
    }
    ::close(typed_queue);
    while (pump(0)) {
    }
    return waiting == 0;
  }
  // Reads until the program exits; its exit code, or -1 at the time limit.
  int finish(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      pump(20);
    }
    pid_ = -1;
    while (pump(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool pump(int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) return wait_ms > 0;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    seen_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string seen_;
};

class SerialPort : public ScratchDirTest {};

double real_time_factor(const std::string& summary) {
  const std::string value = field(summary, "real-time-factor");
  return value.empty() ? -1 : std::stod(value);
}

// Paced (host time at least the simulated time) when a program reads the UART as a serial line;
// as fast as the host can when it goes nowhere, whatever stdout is.
TEST_F(SerialPort, PacingFollowsTheSerialLineNotStdout) {
  const Finished pty = run_sim({kFirmware, "--serial", "pty", "--duration", "300ms"});
  EXPECT_EQ(pty.exit_code, 0) << pty.err;
  EXPECT_LE(real_time_factor(pty.err), 1.05) << pty.err;

  // A paced run never goes faster than the wall clock, so a factor above 1 shows a run that
  // is not. Over 30 s of the board's time, the machine would have to be some 60 times slower
  // than when idle to bring an unpaced run down to that.
  const Finished fast =
      run_sim({kFirmware, "--serial", "pty", "--fast", "--duration", "30s"}, 120s);
  EXPECT_GT(real_time_factor(fast.err), 1.5) << fast.err;

  OnTerminal none({kFirmware, "--serial", "none", "--duration", "30s"});
  EXPECT_EQ(none.finish(120s), 0) << none.seen();
  EXPECT_GT(real_time_factor(none.seen()), 1.5) << none.seen();

  OnTerminal shown({kFirmware, "--duration", "100ms"});
  EXPECT_EQ(shown.finish(20s), 0) << shown.seen();
  EXPECT_LE(real_time_factor(shown.seen()), 1.05) << shown.seen();
}

// A script opens a fixed name with pyserial; --serial-wait keeps the firmware at reset until
// then, so the first lines it reads are the first lines the firmware sent. The input is a ramp,
// so that each line differs from the one before.
TEST_F(SerialPort, ALinkNamesThePortAndTheCoreWaitsForAProgramToOpenIt) {
  // scripts/bootstrap installs pyserial: a machine without it is a broken setup, not a skip.
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import serial' 2>/dev/null"), 0)
      << "python3-serial is not installed (scripts/bootstrap installs it)";
  const std::string link = path("port");
  fs::create_symlink("/nonexistent/pts", link);  // left by a run that was killed
  // The run goes on until the test ends it, after the script has read its lines: closing the
  // pty drops what is still in its buffer.
  const std::vector<std::string> ramp = {"--input", "ramp:0:0x3FFFF:1s"};
  std::vector<std::string> args = {kFirmware, "--serial", "pty:" + link, "--serial-wait"};
  args.insert(args.end(), ramp.begin(), ramp.end());
  Child sim(args);
  std::string pty;
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string& err) { return !(pty = announced(err, "serial on ")).empty(); }, 10s))
      << sim.err_so_far();
  EXPECT_NE(sim.err_so_far().find("waiting for a program to open it"), std::string::npos);
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), pty);

  // pyserial empties the port's input just after opening it, which races the first bytes of
  // the core the open has let go; a script that wants them from the start keeps them.
  const std::string script =
      "import sys, serial\n"
      "serial.Serial._reset_input_buffer = lambda self: None\n"
      "port = serial.Serial('" +
      link +
      "', 9600, timeout=5)\n"
      "for _ in range(3): sys.stdout.buffer.write(port.readline())\n";
  const std::string got = path("got");
  std::ofstream(path("read.py")) << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + path("read.py") + " > " + got).c_str()), 0);
  kill(sim.pid(), SIGTERM);
  const Finished r = sim.finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> first = {kFirmware, "--fast", "--lines", "3", "-q"};
  first.insert(first.end(), ramp.begin(), ramp.end());
  EXPECT_EQ(slurp(got), run_sim(first).out);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));  // removed at exit
}

// Not paced, the run outruns any reader: it waits for a reader that falls a buffer behind
// instead of dropping what the reader has not taken yet.
TEST_F(SerialPort, ARunThatIsNotPacedWaitsForASlowReader) {
  const std::string link = path("port");
  Child sim({kFirmware, "--serial", "pty:" + link, "--serial-wait", "--fast", "--duration", "600s",
             "--input", "ramp:0:0x3FFFF:1s", "-q"});
  std::string pty;
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string& err) { return !(pty = announced(err, "serial on ")).empty(); }, 10s))
      << sim.err_so_far();
  const int port = open(link.c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_GE(port, 0);
  // Nothing is read until the run, which fills the pty's buffer in a fraction of a second, has
  // stopped to wait for this reader; a run that dropped bytes instead would never wait.
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (!blocked_in_poll(sim.pid())) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the run never waited for its reader";
    std::this_thread::sleep_for(10ms);
  }
  const std::size_t want = 3000 * std::string("ADC1 Data: 3FFFF \r\n").size();
  std::string got;
  char buf[4096];
  while (got.size() < want) {
    pollfd p{port, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 10'000), 0) << "no data after " << got.size() << " bytes";
    const ssize_t n = read(port, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(port);
  const Finished reference = run_sim({kFirmware, "--fast", "--lines", "3000", "--input",
                                      "ramp:0:0x3FFFF:1s", "-q"});
  ASSERT_LE(reference.out.size(), got.size());
  EXPECT_TRUE(got.compare(0, reference.out.size(), reference.out) == 0)
      << "the lines the reader got are not the run's first 3000";
}

TEST_F(SerialPort, ALinkNeverReplacesAFile) {
  const std::string file = path("notes");
  std::ofstream(file) << "keep me";
  const Finished r = run_sim({kFirmware, "--serial", "pty:" + file, "--lines", "1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("it exists and is not a symlink; refusing to replace it"), std::string::npos)
      << r.err;
  EXPECT_EQ(slurp(file), "keep me");
}

// --serial stdio in a terminal: raw for the run, with Ctrl-C still ending it, and as it was
// afterwards. What is typed reaches the RX pin.
TEST_F(SerialPort, StdioMakesTheTerminalRawForTheRunAndRestoresIt) {
  OnTerminal sim(
      {kFirmware, "--serial", "stdio", "--input", "const:0x1ABCD", "--vcd", path("stdio.vcd")});
  ASSERT_TRUE(sim.read_until("ADC1 Data: 1ABCD \r\nADC1 Data: 1ABCD \r\n", 10s)) << sim.seen();
  termios during{};
  ASSERT_EQ(tcgetattr(sim.master(), &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  const std::string typed = "Hi\r";
  ASSERT_EQ(::write(sim.master(), typed.data(), typed.size()), 3);
  // The typed bytes take 3 ms of the board's time on the RX line from when velmor-sim reads
  // them. Of the next three line ends, at most one was sent before that: the other two mean a
  // whole line's time, 20 ms, has passed since.
  ASSERT_TRUE(sim.read_until_typing_taken(10s)) << sim.seen();
  ASSERT_TRUE(sim.read_more("\r\n", 3, 10s)) << sim.seen();
  ASSERT_EQ(::write(sim.master(), "\x03", 1), 1);  // Ctrl-C
  EXPECT_EQ(sim.finish(10s), 0) << sim.seen();
  EXPECT_EQ(field(sim.seen(), "stopped-by"), "interrupt") << sim.seen();
  termios after{};
  ASSERT_EQ(tcgetattr(sim.master(), &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), ICANON | ECHO);
  const Vcd vcd = parse_vcd(slurp(path("stdio.vcd")));
  EXPECT_EQ(decode_uart(vcd.signal("P0_1_RX"), vcd.units_per_second), typed);
}

// From a script: bytes piped in go out on the RX pin. They are all in the pipe before the run
// starts, which, not paced, takes its 60 ms in a few of the host's.
TEST_F(SerialPort, StdioFeedsPipedBytesToTheRxPin) {
  const Finished r =
      Child({kFirmware, "--serial", "stdio", "--duration", "60ms", "--vcd", path("rx.vcd")},
            "r0123456789")
          .finish();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Vcd vcd = parse_vcd(slurp(path("rx.vcd")));
  EXPECT_EQ(decode_uart(vcd.signal("P0_1_RX"), vcd.units_per_second), "r0123456789");
  EXPECT_NE(r.out.find("ADC1 Data: "), std::string::npos);
}

// The terminal closing (SIGHUP) ends the run as SIGTERM does: summary, outputs complete.
TEST_F(SerialPort, HangupEndsTheRunWithTheSummaryAndCompleteOutputs) {
  Child sim({kFirmware, "--fast", "--vcd", path("hup.vcd")});
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string&) { return sim.out_so_far().find('\n') != std::string::npos; }, 10s));
  kill(sim.pid(), SIGHUP);
  const Finished r = sim.finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(field("\n" + r.err, "stopped-by"), "interrupt") << r.err;
  // The waveform runs to the end of the run.
  const Vcd vcd = parse_vcd(slurp(path("hup.vcd")));
  EXPECT_EQ(vcd.end_time, std::stoull(field("\n" + r.err, "simulated-ticks")) * 625) << r.err;
}

}  // namespace
}  // namespace velmor::test
