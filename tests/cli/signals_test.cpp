// Real signals on a running velmor-sim: an interrupt ends a run with the interrupt's code
// whatever checks it has, a signal ignored at start stays ignored (nohup), a closed terminal
// ends the run as its SIGHUP does, and Ctrl-C ends the wait for a FIFO's reader. Each test waits
// for the event it needs (a line on the output, the process blocked in a call), never a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "process.hpp"
#include "scratch_dir.hpp"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

bool has_line(const Child& sim) { return sim.out_so_far().find('\n') != std::string::npos; }

// A field of /proc/PID/status, e.g. "SigIgn".
std::string proc_status(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(name + ":")) return line.substr(name.size() + 1);
  }
  return "";
}

struct InterruptCase {
  const char* what;
  std::vector<std::string> args;
  int signal_number;
  int exit_code;
  friend void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.what; }
};

class Interrupt : public ScratchDirTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(Interrupt, EndsTheRunWithItsOwnCode) {
  const InterruptCase& c = GetParam();
  std::ofstream(path("slow.yaml")) << "version: 1\nsteps:\n  - delay: 60s\n";
  std::vector<std::string> args = {kFirmware, "--realtime"};
  for (const std::string& a : c.args) args.push_back(a == "SCENARIO" ? path("slow.yaml") : a);
  Child sim(args);
  ASSERT_TRUE(sim.read_err_until([&](const std::string&) { return has_line(sim); }, 20s))
      << sim.err_so_far();
  kill(sim.pid(), c.signal_number);
  const Finished r = sim.finish(20s);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), "interrupt") << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Interrupt,
    ::testing::Values(
        InterruptCase{"a scenario", {"--scenario", "SCENARIO"}, SIGINT, 130},
        InterruptCase{"an expected text", {"--expect-text", "never"}, SIGINT, 130},
        InterruptCase{"a scenario and a timeout", {"--scenario", "SCENARIO", "--timeout", "60s"},
                      SIGINT, 130},
        InterruptCase{"lines by SIGTERM", {"--lines", "10000"}, SIGTERM, 130},
        InterruptCase{"a fail text has no end of its own", {"--fail-text", "never"}, SIGINT, 0},
        InterruptCase{"no bound", {}, SIGINT, 0}),
    [](const auto& info) { return test::case_name(info.param.what); });

// nohup ignores SIGHUP before it starts the program: the run goes on to its end.
TEST(Signals, ASignalIgnoredAtStartStaysIgnored) {
  struct sigaction ignore {}, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &old);
  Child sim({kFirmware, "--realtime", "--lines", "5", "--serial", "stdout"});
  sigaction(SIGHUP, &old, nullptr);
  ASSERT_TRUE(sim.read_err_until([&](const std::string&) { return has_line(sim); }, 20s));
  const unsigned long ignored = std::stoul(proc_status(sim.pid(), "SigIgn"), nullptr, 16);
  EXPECT_NE(ignored & (1ul << (SIGHUP - 1)), 0u) << "SIGHUP is handled again";
  kill(sim.pid(), SIGHUP);
  const Finished r = sim.finish(20s);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), "lines") << r.err;
}

// velmor-sim with standard output and error on a pseudo-terminal, as in a terminal window.
class OnATerminal {
 public:
  // controlling: the terminal is the session's own, so closing it sends SIGHUP.
  OnATerminal(const std::vector<std::string>& args, bool controlling) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pty");
    }
    const std::string slave = ptsname(master_);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (controlling) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Opened by a session leader without O_NOCTTY, the terminal becomes its controlling one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, slave.c_str(),
                                     O_RDWR | (controlling ? 0 : O_NOCTTY), 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> words = args;
    words.insert(words.begin(), kSimBinary);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kSimBinary.c_str(), &actions, &attr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start " + kSimBinary);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  ~OnATerminal() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Reads the terminal until `text` has shown; false at the time limit.
  bool shows(const std::string& text, std::chrono::milliseconds limit) {
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (seen.find(text) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  void close_terminal() {
    close(master_);
    master_ = -1;
  }
  // The exit code once the process has ended, -1 when killed by a signal or at the limit.
  int exit_code(std::chrono::milliseconds limit) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = poll(&p, 1, static_cast<int>(limit.count())) == 1;
    close(pidfd);
    if (!ended) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

// Closing the window: with the terminal its own the run gets SIGHUP; without, its writes fail
// with EIO. Either way it ends as an interrupt (130 for this bounded run), not a failed write.
TEST(Signals, ClosingTheTerminalEndsTheRunAsAnInterrupt) {
  for (const bool controlling : {true, false}) {
    SCOPED_TRACE(controlling ? "controlling terminal" : "terminal on stdout only");
    OnATerminal sim({kFirmware, "--duration", "600s"}, controlling);
    ASSERT_TRUE(sim.shows("ADC1 Data: ", 20s));
    sim.close_terminal();
    EXPECT_EQ(sim.exit_code(20s), 130);
  }
}

TEST_F(Interrupt, CtrlCWhileAFifoWaitsForItsReaderIsAnInterrupt) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  Child sim({kFirmware, "--vcd", path("fifo"), "--lines", "5", "--serial", "none"});
  // Blocked in openat until a reader comes.
#if defined(__x86_64__)
  const std::string blocked = "257";
#else
  const std::string blocked = "56";  // arm64
#endif
  const auto end = std::chrono::steady_clock::now() + 20s;
  std::string call;
  while (call != blocked && std::chrono::steady_clock::now() < end) {
    std::ifstream("/proc/" + std::to_string(sim.pid()) + "/syscall") >> call;
  }
  ASSERT_EQ(call, blocked);
  kill(sim.pid(), SIGINT);
  const Finished r = sim.finish(20s);
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), "interrupt") << r.err;
  EXPECT_EQ(r.err.find("Interrupted system call"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velmor::test
