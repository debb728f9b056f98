// The C libraries' semihosting runtimes on velmor-sim: each program of tests/runtimes/programs,
// built for newlib-nano's rdimon (through this board's start-up) and for picolibc's
// semihost library (crt0-hosted and crt0-semihost), must print exactly what its case says
// and end with its status under `velmor-sim --semihosting`. QEMU's Cortex-M3 (mps2-an385) must
// print and end the same, except for what a case lists where QEMU serves another thing, and
// except for the cases it cannot serve as this board does, each with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "cli/process.hpp"
#include "cli/scratch_dir.hpp"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

const std::string kBuilt = std::string(VELMOR_TARGETS_DIR) + "/runtimes/";
const std::string kSources = std::string(VELMOR_SOURCE_DIR) + "/tests/runtimes/programs/";

const char* const kNewlib = "newlib";
const char* const kHosted = "picolibc-hosted";
const char* const kSemihost = "picolibc-semihost";
const std::vector<const char*> kAll = {kNewlib, kHosted, kSemihost};

struct Difference {
  const char* velmor;  // the line velmor-sim prints, as the board has it
  const char* qemu;    // what QEMU prints instead
};

struct Case {
  const char* description;
  const char* program;
  std::vector<const char*> runtimes;
  std::vector<std::string> options{};  // after --semihosting -q
  std::string input{};                 // on standard input, through a pipe
  std::string out{};                   // "{image}" stands for the image's path
  std::string err{};                   // "{source}" for the program's source file
  int status = 0;
  // QEMU: why it cannot serve the case as the board does, or where it differs.
  const char* qemu_cannot = nullptr;
  std::vector<Difference> qemu_differs{};
  std::optional<int> qemu_status{};
  std::vector<std::string> qemu_options{};
};

const char* const kPrint =
    "int -42 7 4000000000 beef CAFE 10\n"
    "long -123456789 4000000000\n"
    "pad [   42] [42   ] [00042] [+42] [   ab]\n"
    "float 3.141590 -2.50 1.234568e+04 0.0001 1e+10\n"
    "0.667|str|z\n"
    "strtod 6.022141e+23\n"
    "strtol -127\n";

const char* const kHeap =
    "8 blocks written and read back: intact\n"
    "realloc: kept across realloc\n"
    "16 KB, twice the board's SRAM: refused\n"
    "the heap gave 2 to 8 KB\n";

const char* const kAssert =
    "assertion \"answer == 43\" failed: file \"{source}\", line 8, function: main\n";

// clang-format off
const Case kCases[] = {
    {"printf of integers and floats, sprintf, strtod", "print", kAll, {}, "", kPrint},
    {"the heap of picolibc, from its linker script", "heap", {kHosted, kSemihost}, {}, "", kHeap},
    {"the heap of newlib, from SYS_HEAPINFO", "heap", {kNewlib}, {}, "", kHeap, "", 0,
     // Its SYS_HEAPINFO gives a heap in its own 16 MB of RAM, which this board does not have.
     "QEMU gives newlib the heap of its own board"},
    {"lines from a pipe, to the end of the input", "stdin", {kNewlib}, {},
     "Ada\nGrace Hopper\nno line feed",
     "name? 1: [Ada]\n2: [Grace Hopper]\n3: [no line feed]\n3 lines\n", "", 0,
     "QEMU's semihosting stdin is unreliable"},
    {"lines from a pipe, to a last line", "stdin", kAll, {}, "Ada\nGrace Hopper\nquit\nmore\n",
     "name? 1: [Ada]\n2: [Grace Hopper]\n2 lines\n", "", 0,
     "QEMU's semihosting stdin is unreliable"},
    {"the end of the input, at once", "stdin", {kNewlib}, {}, "", "name? 0 lines\n", "", 0,
     "QEMU's semihosting stdin is unreliable"},
    {"clock and time on simulated time from 1970", "clock_time", kAll, {}, "",
     "the loop took 1 s\ntime at start: 0 (1970-01-01 00:00:00)\ntime after the loop: 1 s later\n",
     "", 0, "QEMU's SYS_CLOCK, SYS_TIME and SYS_ELAPSED read the host's clocks"},
    {"clock and time after --semihosting-epoch", "clock_time", kAll,
     {"--semihosting-epoch", "1767225600"}, "",
     "the loop took 1 s\ntime at start: 1767225600 (2026-01-01 00:00:00)\n"
     "time after the loop: 1 s later\n",
     "", 0, "QEMU's SYS_CLOCK, SYS_TIME and SYS_ELAPSED read the host's clocks"},
    {"exit(3) ends the run with 3", "exit_code", kAll, {}, "", "exiting with 3\n", "", 3},
    {"abort() of picolibc: 134", "abort", {kHosted, kSemihost}, {}, "", "aborting\n", "", 134},
    // newlib reports abort() as ADP_Stopped_RunTimeError, to which QEMU gives 1.
    {"abort() of newlib: 134", "abort", {kNewlib}, {}, "", "aborting\n", "", 134, nullptr, {}, 1},
    // picolibc writes stderr as stdout, through SYS_WRITEC, which has no stream.
    {"a failed assert of picolibc", "assert_fail", {kHosted, kSemihost}, {}, "",
     std::string("checking the answer\n") + kAssert, "", 134},
    {"a failed assert of newlib", "assert_fail", {kNewlib}, {}, "", "checking the answer\n",
     kAssert, 134, nullptr, {}, 1},
    // picolibc's crt0-semihost has fault handlers of its own: they print the registers and
    // exit with 1.
    {"a fault of newlib ends the run with 3", "fault", {kNewlib}, {}, "", "before the fault\n",
     "velmor-sim: fault: __vectors: lockup: HardFault has no handler (vector slot is 0) in "
     "HardFault\n", 3, "QEMU ends a lockup its own way"},
    {"a fault of picolibc ends the run with 3", "fault", {kHosted}, {}, "", "before the fault\n",
     "velmor-sim: fault: arm_halt_isr: bus error: 32-bit read of 0x60000000 at pc 0x0000004c\n",
     3, "QEMU's fault handling is its own"},
    {"atexit handlers, last first, then main's status", "atexit", kAll, {}, "",
     "main returns 5\nregistered second, runs first\nregistered first, runs last\n", "", 5},
    {"the command line of newlib", "cmdline", {kNewlib}, {"--semihosting-cmdline", "alpha beta"},
     "", "argc 3\nargv[0] {image}\nargv[1] alpha\nargv[2] beta\n", "", 0, nullptr, {}, {},
     {"-append", "alpha beta"}},
    {"the command line of picolibc's crt0-semihost", "cmdline", {kSemihost},
     {"--semihosting-cmdline", "alpha beta"}, "",
     "argc 4\nargv[0] program-name\nargv[1] {image}\nargv[2] alpha\nargv[3] beta\n", "", 0,
     nullptr, {}, {}, {"-append", "alpha beta"}},
    {"no command line with picolibc's crt0-hosted", "cmdline", {kHosted},
     {"--semihosting-cmdline", "alpha beta"}, "", "argc 0\n", "", 0, nullptr, {}, {},
     {"-append", "alpha beta"}},
};
// clang-format on

struct RuntimeRun {
  const Case* c;
  const char* runtime;
};

std::vector<RuntimeRun> runs(bool on_qemu) {
  std::vector<RuntimeRun> all;
  for (const Case& c : kCases) {
    if (on_qemu && c.qemu_cannot) continue;
    for (const char* runtime : c.runtimes) all.push_back({&c, runtime});
  }
  return all;
}

void PrintTo(const RuntimeRun& r, std::ostream* out) {
  *out << r.c->description << " (" << r.runtime << ")";
}

std::string image(const RuntimeRun& r) {
  return kBuilt + r.c->program + "." + r.runtime + ".elf";
}

std::string filled(std::string text, const RuntimeRun& r) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"{image}", image(r)},
                            {"{source}", kSources + r.c->program + ".c"}}) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

// QEMU's MPS2 board with a Cortex-M3, every instruction counted, the guest's console (stdout
// and stderr alike) on QEMU's stdout, in `dir`.
Finished run_on_qemu(const std::string& elf, const std::vector<std::string>& options,
                     const std::string& dir = ".") {
  std::string command = "cd '" + dir +
                        "' && timeout 20 qemu-system-arm -M mps2-an385 -display none -monitor "
                        "none -serial none -icount shift=0 -chardev stdio,id=console "
                        "-semihosting-config enable=on,target=native,chardev=console -kernel '" +
                        elf + "'";
  for (const std::string& o : options) command += " '" + o + "'";
  command += " </dev/null 2>&1";
  Finished f;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start qemu-system-arm");
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) f.out.append(buffer, n);
  const int status = pclose(pipe);
  f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return f;
}

std::string with_differences(std::string text, const std::vector<Difference>& differences) {
  for (const Difference& d : differences) {
    const std::string from = std::string(d.velmor) + "\n";
    const auto at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the expected output has no line '" << d.velmor << "'";
      continue;
    }
    text.replace(at, from.size(), std::string(d.qemu) + "\n");
  }
  return text;
}

class Runtimes : public ::testing::TestWithParam<RuntimeRun> {};

TEST_P(Runtimes, PrintAndEndOnVelmorAsTheCaseSays) {
  const RuntimeRun& r = GetParam();
  std::vector<std::string> args = {image(r), "--semihosting", "-q"};
  args.insert(args.end(), r.c->options.begin(), r.c->options.end());
  const Finished f = Child(args, r.c->input).finish();
  EXPECT_EQ(f.out, filled(r.c->out, r));
  EXPECT_EQ(f.err, filled(r.c->err, r));
  EXPECT_EQ(f.exit_code, r.c->status);
}

class RuntimesOnQemu : public ::testing::TestWithParam<RuntimeRun> {};

TEST_P(RuntimesOnQemu, AgreeExceptWhereTheCaseSaysWhy) {
  const RuntimeRun& r = GetParam();
  const Finished f = run_on_qemu(image(r), r.c->qemu_options);
  EXPECT_EQ(f.out, with_differences(filled(r.c->out + r.c->err, r), r.c->qemu_differs));
  EXPECT_EQ(f.exit_code, r.c->qemu_status.value_or(r.c->status));
}

std::string run_name(const ::testing::TestParamInfo<RuntimeRun>& info) {
  return case_name(std::string(info.param.c->description) + " " + info.param.runtime);
}

INSTANTIATE_TEST_SUITE_P(Programs, Runtimes, ::testing::ValuesIn(runs(false)), run_name);
INSTANTIATE_TEST_SUITE_P(Programs, RuntimesOnQemu, ::testing::ValuesIn(runs(true)), run_name);

// A file under --semihosting-root read, one written and read back, and one outside refused;
// QEMU opens any host file, the one outside too.
class RuntimesHostFiles : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    fs::create_directory(dir_ / "root");
    std::ofstream(dir_ / "root" / "input.txt") << "first line\nsecond line\n";
    std::ofstream(dir_ / "outside.txt") << "not for the program\n";
  }
  const std::string kRead =
      "read: first line\nread: second line\nread back: written by the program\n";
};

TEST_F(RuntimesHostFiles, OpenUnderTheRootOnlyAndOnQemuAnywhere) {
  for (const char* runtime : kAll) {
    const std::string elf = kBuilt + "host_file." + runtime + ".elf";
    const std::string root = (dir_ / "root").string();
    const Finished f = run_sim({elf, "--semihosting", "-q", "--semihosting-root", root});
    EXPECT_EQ(f.out, kRead + "../outside.txt: Permission denied\n") << runtime;
    EXPECT_EQ(f.err,
              "velmor-sim: semihosting: refused to open \"../outside.txt\": it leaves "
              "--semihosting-root " +
                  root + "\n")
        << runtime;
    EXPECT_EQ(f.exit_code, 0) << runtime;
    EXPECT_EQ(slurp(dir_ / "root" / "output.txt"), "written by the program\n");
    fs::remove(dir_ / "root" / "output.txt");

    const Finished qemu = run_on_qemu(elf, {}, root);
    EXPECT_EQ(qemu.out, kRead + "../outside.txt: opened\n") << runtime;
    EXPECT_EQ(qemu.exit_code, 0) << runtime;
  }
}

TEST_F(RuntimesHostFiles, AreOffWithoutARoot) {
  for (const char* runtime : kAll) {
    const Finished f = run_sim({kBuilt + "host_file." + runtime + ".elf", "--semihosting", "-q"});
    EXPECT_EQ(f.out, "input.txt: Permission denied\n") << runtime;
    EXPECT_EQ(f.err,
              "velmor-sim: semihosting: refused to open \"input.txt\": host files are off "
              "(--semihosting-root DIR opens those under DIR)\n")
        << runtime;
    EXPECT_EQ(f.exit_code, 1) << runtime;
  }
}

}  // namespace
}  // namespace velmor::test
