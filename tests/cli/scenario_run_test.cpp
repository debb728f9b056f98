// --scenario on the shipped firmware: a passing scenario exits 0, a failing step exits 6 with
// one line naming it, a refused file runs nothing, and scenarios combine with the recorders
// and the debugger on simulated time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "case_name.hpp"
#include "process.hpp"
#include "vcd_reader.hpp"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// A fixture for running the simulator on a scenario given as text. A test passes only its step
// lines to run(), which stores them through scenario() and returns the finished process for checks
// on exit code, stdout and stderr. There is one s.yaml for each test, so a second run() overwrites
// the first one's steps; that works because the earlier process has already finished.
class ScenarioRun : public ::testing::Test {
 protected:
  // The process id and the test name together keep the directories apart when several test
  // processes run at once.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velmor-scenario-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name of a parameterized test contains a slash before its case name, so dir_ can be two
    // levels deep; create_directories makes both, where create_directory would fail on the missing
    // parent.
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the steps under a version-1 header; the first step is on line 3.
  std::string scenario(const std::string& steps) {
    const std::string path = (dir_ / "s.yaml").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path reaches the simulator.
    std::ofstream(path) << "version: 1\nsteps:\n" << steps;
    return path;
  }
  // Runs the shipped firmware on the steps, with `more` appended after the scenario options.
  // --fast keeps simulated delays from being paced to the host's clock.
  Finished run(const std::string& steps, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {kFirmware, "--fast", "--scenario", scenario(steps)};
    args.insert(args.end(), more.begin(), more.end());
    return run_sim(args);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A character takes a little over 1 ms on the line, so the 4 ms after "ADC1 " bring in three whole
// characters: the check asks for "Dat", not "Data".
TEST_F(ScenarioRun, APassingScenarioExits0AtItsLastStep) {
  const Finished r = run(R"(  - set-input: const:0x100
  - wait-serial: "ADC1 "
  - delay: 4ms
  - expect-serial: "Dat"
  - expect-line: {code: 0x100}
)");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), "scenario");
  // An exact comparison pins where the run stops: the wait matched inside the first line, and the
  // last step ends with the second complete line, with nothing of a third.
  EXPECT_EQ(r.out, "ADC1 Data: 100 \r\nADC1 Data: 100 \r\n");
}

// One row of the table below: `what` becomes the test's name, `steps` goes into the file, and
// `message` is the expected error text after the "scenario-failed: " prefix.
struct FailedStep {
  const char* what;
  std::string steps;
  std::string message;
  // Without this, gtest would print a failing parameter as raw bytes.
  friend void PrintTo(const FailedStep& c, std::ostream* os) { *os << c.what; }
};

class ScenarioStepFails : public ScenarioRun, public ::testing::WithParamInterface<FailedStep> {};

// The serial port goes nowhere here, yet the messages quote what the firmware sent: the steps
// watch the UART itself, not the simulator's stdout.
TEST_P(ScenarioStepFails, WithExit6AndOneLineNamingTheStep) {
  const Finished r = run(GetParam().steps, {"--serial", "none"});
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), "scenario-failed");
  // Prefix, message and newline are matched as one piece, so extra text at the end of the line
  // fails the test. The table writes \\r\\n because the message shows control characters escaped,
  // which keeps it on one line.
  EXPECT_NE(r.err.find(std::string("velmor-sim: scenario-failed: ") + GetParam().message + "\n"),
            std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioStepFails,
    ::testing::Values(
        FailedStep{"expect-line code",
                   "  - set-input: const:0x100\n  - expect-line: {code: 0x101}\n",
                   "step 2 (line 4, expect-line): expected a line with code 0x101, saw \"ADC1 "
                   "Data: 100 \\r\\n\""},
        FailedStep{"expect-line range",
                   "  - set-input: const:0x3FFFF\n  - expect-line: {min: 0, max: 0x3FFFE}\n",
                   "step 2 (line 4, expect-line): expected a line with a code from 0x0 to "
                   "0x3FFFE, saw \"ADC1 Data: 3FFFF \\r\\n\""},
        FailedStep{"wait-serial",
                   "  - set-input: const:0x100\n  - wait-serial: {text: nope, timeout: 25ms}\n",
                   "step 2 (line 4, wait-serial): expected \"nope\" within 25ms, saw \"ADC1 "
                   "Data: 100 \\r\\nADC1 D\""},
        FailedStep{"expect-serial", "  - wait-serial: ADC1\n  - expect-serial: Data\n",
                   "step 2 (line 4, expect-serial): expected \"Data\" since the last wait, saw "
                   "nothing"},
        // A wait consumes what it matched, whether the match came during the wait or before.
        FailedStep{"wait-serial consumes a match that comes while it waits",
                   "  - set-input: const:0x1F3A2\n  - wait-serial: \"ADC1 Data: \"\n"
                   "  - delay: 1ms\n  - wait-serial: 1F\n  - expect-serial: 1F\n",
                   "step 5 (line 7, expect-serial): expected \"1F\" since the last wait, saw "
                   "nothing"},
        FailedStep{"wait-serial consumes a match received before it",
                   "  - set-input: const:0x1F3A2\n  - wait-serial: \"ADC1 Data: \"\n"
                   "  - delay: 5ms\n  - wait-serial: 1F\n  - expect-serial: 1F\n",
                   "step 5 (line 7, expect-serial): expected \"1F\" since the last wait, saw "
                   "\"3A\""},
        // The delay lets the next line's "ADC1" in before the reset.
        FailedStep{"nothing from before a reset satisfies a check after it",
                   "  - wait-serial: \"ADC1 Data: \"\n  - delay: 25ms\n  - reset\n"
                   "  - expect-serial: ADC1\n",
                   "step 4 (line 6, expect-serial): expected \"ADC1\" since the last wait, saw "
                   "nothing"},
        FailedStep{"wait-pin", "  - wait-pin: {pin: P0_1_RX, value: 0, timeout: 5ms}\n",
                   "step 1 (line 3, wait-pin): expected P0_1_RX to be 0 within 5ms, it stayed 1"},
        FailedStep{"expect-pin", "  - delay: 1ms\n  - expect-pin: {pin: P1.2, value: 0}\n",
                   "step 2 (line 4, expect-pin): expected P1.2 to be 0, it is 1"},
        FailedStep{"expect-summary", "  - delay: 50ms\n  - expect-summary: {lines: 3}\n",
                   "step 2 (line 4, expect-summary): expected lines 3, saw 2"},
        FailedStep{"a long text is cut",
                   "  - wait-serial: {timeout: 1ms, text: " + std::string(300, 'A') + "}\n",
                   "step 1 (line 3, wait-serial): expected \"" + std::string(80, 'A') +
                       "\"... (300 bytes) within 1ms, saw nothing"}),
    [](const auto& info) { return test::case_name(info.param.what); });

// The first step is valid and only the second is unknown, so this shows that the whole file is
// checked before anything runs. The position 4:5 is the second step's line and the column where
// its name starts, after two spaces, the dash and a space.
TEST_F(ScenarioRun, ARefusedFileRunsNothing) {
  const std::string file = scenario("  - delay: 1ms\n  - wait-for: x\n");
  const Finished r = run_sim({kFirmware, "--scenario", file});
  EXPECT_EQ(r.exit_code, 2);
  // Cuts off the list of known steps, so adding a step does not break this test.
  EXPECT_EQ(r.err.substr(0, r.err.find(" (known")),
            "velmor-sim: --scenario: " + file + ":4:5: unknown step 'wait-for'");
  EXPECT_EQ(r.err.find("simulated-time"), std::string::npos) << "no run, no summary";
  EXPECT_EQ(r.out, "");
}

// The wait begins at 10 ms and may last 1 s, so the run's 30 ms bound comes first and the step has
// not failed. That gives 42 instead of 6, even for --duration, which ends a run without a scenario
// with 0.
TEST_F(ScenarioRun, AnUnfinishedScenarioIsATimeout) {
  for (const std::vector<std::string>& bound :
       {std::vector<std::string>{"--timeout", "30ms"}, {"--duration", "30ms"}}) {
    const Finished r = run("  - delay: 10ms\n  - wait-serial: {text: never, timeout: 1s}\n",
                           {bound[0], bound[1], "--serial", "none"});
    EXPECT_EQ(r.exit_code, 42) << bound[0];
    EXPECT_NE(r.err.find("velmor-sim: scenario: step 2 (line 4, wait-serial) had not finished\n"),
              std::string::npos)
        << r.err;
    // 30 ms at 16,000 ticks per millisecond is 480,000: the run goes up to its bound, not just to
    // the start of the waiting step.
    EXPECT_EQ(field(r.err, "simulated-ticks"), "480000");
  }
}

// The forbidden text turns up while the scenario is still in its 1 s delay, so the exit code is
// that of --fail-text, neither 0 nor 6.
TEST_F(ScenarioRun, ChecksOfTheCommandLineStillHold) {
  const Finished r = run("  - delay: 1s\n", {"--fail-text", "Data: 2", "--serial", "none"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), "fail-text");
}

// The typed bytes reach the RX pin in the waveform, and a debugged run gives the same output.
TEST_F(ScenarioRun, CombinesWithTheRecordersAndTheDebugger) {
  // The ramp makes the code depend on when it is sampled, so a shift in simulated time between the
  // two runs could show in their output. The last step therefore accepts the full range of codes.
  const std::string steps = R"(  - set-input: ramp:0:0x3FFFF:100ms
  - wait-serial: "Data: "
  - write-serial: "U"
  - serial-break: 2ms
  - expect-line: {min: 0, max: 0x3FFFF}
)";
  const Finished plain = run(steps, {"--vcd", path("run.vcd"), "--trace", path("run.trace")});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  std::ifstream vcd_file(path("run.vcd"));
  const Vcd vcd = parse_vcd({std::istreambuf_iterator<char>(vcd_file), {}});
  // 'U' is 0x55: start bit, then 1 0 1 0 1 0 1 0, stop bit: ten edges; the break two more.
  EXPECT_EQ(vcd.signal("P0_1_RX").size(), 1u + 10u + 2u);
  EXPECT_TRUE(fs::file_size(path("run.trace")) > 0);

  // No debugger connects, so the run has to start and finish by itself with the option on. It also
  // leaves out both recorders, so the comparisons below cover their effect on output and timing as
  // well.
  const Finished debugged = run(steps, {"--gdb", "0"});
  EXPECT_EQ(debugged.exit_code, 0) << debugged.err;
  EXPECT_EQ(debugged.out, plain.out);
  EXPECT_EQ(field(debugged.err, "simulated-ticks"), field(plain.err, "simulated-ticks"));
}

}  // namespace
}  // namespace velmor::test
