// What the user names as an output is written through to what the name points at: a symlink's
// target, a FIFO, a terminal, a device, standard output. Only files are replaced by rename.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "process.hpp"
#include "scratch_dir.hpp"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Collects what arrives on `fd` until stopped, as a program reading a FIFO or a terminal would.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd), thread_([this] { loop(); }) {}
  ~Reader() { stop(); }
  const std::string& stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  void loop() {
    while (true) {
      const bool last = done_;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, last ? 0 : 50) > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
          text_.append(buf, static_cast<std::size_t>(n));
          continue;
        }
      }
      if (last) return;
    }
  }
  int fd_;
  std::string text_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class OutputPaths : public ScratchDirTest {};

const std::vector<std::string> kOneLine = {kFirmware, "--lines", "1", "--serial", "none", "-q"};

std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(OutputPaths, ASymlinkIsFollowedAndStays) {
  std::ofstream(path("old.vcd")) << "an old waveform";
  fs::create_symlink("old.vcd", path("link.vcd"));
  fs::create_symlink("sub/new.trace", path("link.trace"));  // dangling: the target is created
  fs::create_directory(path("sub"));
  const Finished r =
      run_sim(with(kOneLine, {"--vcd", path("link.vcd"), "--trace", path("link.trace")}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(path("link.vcd")));
  EXPECT_TRUE(fs::is_symlink(path("link.trace")));
  EXPECT_NE(slurp(path("old.vcd")).find("$enddefinitions"), std::string::npos);
  EXPECT_NE(slurp(path("sub/new.trace")).find("UART.COMTX"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 4);  // no temporary files left
}

// Two outputs that land on one file through a link are refused, also before the file exists.
TEST_F(OutputPaths, TwoOutputsOnOneFileThroughALinkAreRefused) {
  fs::create_symlink("run.vcd", path("link"));
  for (const bool exists : {false, true}) {
    if (exists) std::ofstream(path("run.vcd")) << "a waveform";
    const Finished r = run_sim(with(kOneLine, {"--vcd", path("run.vcd"), "--trace", path("link")}));
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.err, "velmor-sim: --vcd and --trace both name " + path("run.vcd") + "\n");
  }
}

TEST_F(OutputPaths, AFifoATerminalAndADeviceAreWrittenStraightThrough) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  const int fifo = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  // The slave stays open here too, so the terminal does not hang up between the two programs.
  const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  // Root may make a device node of its own: a null device in the scratch directory.
  const bool device = mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

  std::vector<std::string> args =
      with(kOneLine, {"--vcd", path("fifo"), "--trace", terminal, "--trace-filter", "UART"});
  Finished r;
  std::string from_fifo, from_terminal;
  {
    Reader fifo_reader(fifo), terminal_reader(master);
    r = run_sim(args, 30s);
    from_fifo = fifo_reader.stop();
    from_terminal = terminal_reader.stop();
  }
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(from_fifo.find("$enddefinitions"), std::string::npos) << from_fifo.substr(0, 200);
  EXPECT_NE(from_terminal.find("UART.COMTX"), std::string::npos) << from_terminal.substr(0, 200);
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  if (device) {
    const Finished d = run_sim(with(kOneLine, {"--vcd", path("null")}));
    EXPECT_EQ(d.exit_code, 0) << d.err;
    EXPECT_TRUE(fs::is_character_file(path("null")));
  }
  ::close(slave);
  ::close(master);
  ::close(fifo);
}

TEST_F(OutputPaths, DashAndTheStdoutPathAreStandardOutputUnlessTheLinesGoThere) {
  const Finished vcd = run_sim(with(kOneLine, {"--vcd", "-"}));
  EXPECT_EQ(vcd.exit_code, 0) << vcd.err;
  EXPECT_EQ(vcd.out.rfind("$version", 0), 0u) << vcd.out.substr(0, 200);
  // The path of this process's own stdout (as /dev/stdout is), here a pipe to the test.
  const Finished trace =
      run_sim(with(kOneLine, {"--trace", "/proc/self/fd/1", "--trace-filter", "UART"}));
  EXPECT_EQ(trace.exit_code, 0) << trace.err;
  EXPECT_NE(trace.out.find("UART.COMTX"), std::string::npos) << trace.out.substr(0, 200);

  const Finished refused = run_sim({kFirmware, "--lines", "1", "--vcd", "-"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("--vcd: '-' is standard output, where the report lines go"),
            std::string::npos)
      << refused.err;
}

// velmor-sim run by the shell, for redirections the test's pipes cannot make: its exit status
// and standard error.
struct ShellRun {
  int exit_code;
  std::string err;
};

ShellRun run_shell(const std::string& dir, const std::string& args, const std::string& redirect) {
  const std::string err = dir + "/stderr";
  const std::string command = "bash -c 'set -o pipefail; " + kSimBinary + " " + kFirmware + " " +
                              args + " 2>" + err + " " + redirect + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
}

// A failed write is a failure (exit 1, one line naming the output); a closed pipe a normal end.
TEST_F(OutputPaths, AFailedWriteIsAFailureAndAClosedPipeIsNot) {
  // Root may make a full device of its own; /dev/full cannot be replaced by anyone else.
  const std::string full =
      mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? path("full") : "/dev/full";
  const struct {
    std::string args, redirect;
    int code;
    std::string message;
  } cases[] = {
      {"--lines 2000 --fast", ">" + full, 1,
       "velmor-sim: cannot write standard output: No space left on device\n"},
      {"--lines 20 --serial none --vcd " + full, "", 1,
       "velmor-sim: cannot write " + full + ": No space left on device\n"},
      {"--lines 20 --serial none --trace -", ">" + full, 1,
       "velmor-sim: cannot write -: No space left on device\n"},
      {"--lines 2000 --fast", "| head -1 >/dev/null", 0, "stopped-by: output-closed\n"},
      {"--lines 2000 --serial none --vcd -", "| head -1 >/dev/null", 0,
       "stopped-by: output-closed\n"},
  };
  for (const auto& c : cases) {
    const ShellRun r = run_shell(dir_.string(), c.args, c.redirect);
    EXPECT_EQ(r.exit_code, c.code) << c.args << " " << c.redirect << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << " " << c.redirect << "\n"
                                                        << r.err;
    if (c.code != 0) {
      EXPECT_EQ(r.err.find("output-closed"), std::string::npos) << r.err;
    }
  }
  EXPECT_TRUE(fs::is_character_file(full));
  // Not even the summary can be written.
  EXPECT_EQ(run_shell(dir_.string(), "--lines 1 --serial none", "2>" + full).exit_code, 1);
}

// Standard output and error in one file, as CI collects them: a run that ends in the middle of
// a line still gets its summary on lines of their own.
TEST_F(OutputPaths, TheSummaryStartsOnItsOwnLineInASharedFile) {
  const std::string log = path("log");
  const std::string command = kSimBinary + " " + kFirmware + " --duration 30ms >" + log + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << slurp(log);
  const std::string text = slurp(log);
  const auto lines = text.find("lines: ");
  ASSERT_NE(lines, std::string::npos) << text;
  ASSERT_GT(lines, 0u);
  EXPECT_EQ(text[lines - 1], '\n') << text;
  EXPECT_NE(text[lines - 2], '\n') << "the run was meant to end mid-line: " << text;
}

// Standard output carries the semihosting console also when the UART goes elsewhere.
TEST_F(OutputPaths, TheSemihostingConsoleReachesStdoutWithTheSerialElsewhere) {
  const Finished r = run_sim({VELMOR_TARGETS_DIR "/arch/alignment.flash.elf", "--semihosting",
                              "--serial", "none", "--duration", "1s", "-q"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("UNALIGN_TRP"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace velmor::test
