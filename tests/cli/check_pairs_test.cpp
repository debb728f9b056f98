// Every pair of the things that end a run (--scenario, --expect-text, --fail-text, --timeout,
// --stall, --lines, --duration) on the shipped firmware: every check given must pass for exit
// 0, the first to fail decides the code, and a check still waiting at the end gives 42.
#include <gtest/gtest.h>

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

// The steps of the scenarios below. With the ramp input the lines are 100, AC2C, 16C24,
// 236C6, ..., one about every 20 ms.
const std::string kPasses = "  - delay: 50ms\n";
// Outlasts whatever it is paired with: the longest rival is the 100 ms timeout, and the second
// line is out after about 40 ms. The delay is thus still running when the other end strikes.
const std::string kPassesLate = "  - delay: 200ms\n";
// The 60 ms delay lets AC2C, the second line, arrive first, so the expected text has already
// passed when the scenario fails. By then the ramp has left 0, so no line matches code 0 and the
// run must still give 6.
const std::string kFailsLate = "  - delay: 60ms\n  - expect-line: {code: 0}\n";

// The description is both what GoogleTest prints and, stripped to letters and digits by case_name,
// the test's name. Two descriptions differing only in spaces or punctuation would therefore
// collide.
struct PairCase {
  const char* what;
  // Pasted as is below "steps:", so each step needs its two-space indent and closing newline.
  std::string steps;  // "" for no scenario
  std::vector<std::string> args;
  // 4 is a stall, 5 a fail text and 6 a failed scenario. A timeout gives 42 even when no check is
  // waiting, whereas lines and duration then give 0.
  int exit_code;
  // Says what ended the run, not whether it passed: "lines" goes with 0 in some cases and 42 in
  // others. When two checks both pass, it is the one that finished last.
  const char* stopped_by;
  // Given without the "velmor-sim: " prefix and the newline, which the test adds. Only the pointer
  // is kept, so the text must outlive the case.
  const char* message;  // a line that must be on stderr, "" for none
  // GoogleTest finds this through the argument's type and shows the description in place of the
  // struct's raw bytes.
  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.what; }
};

// ScratchDirTest already brings the GoogleTest fixture, so the parameter comes from
// WithParamInterface; TestWithParam would add a second testing::Test base.
class CheckPairs : public ScratchDirTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(CheckPairs, DecideTheExitCodeTogether) {
  const PairCase& c = GetParam();
  // The fixed ramp makes the text and timing of the lines known, which is what lets a case choose
  // which of its two ends comes first.
  std::vector<std::string> args = {kFirmware, "--fast", "--serial", "none", "--input",
                                   "ramp:0:0x3FFFF:100ms"};
  if (!c.steps.empty()) {
    std::ofstream(path("s.yaml")) << "version: 1\nsteps:\n" << c.steps;
    args.insert(args.end(), {"--scenario", path("s.yaml")});
  }
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Finished r = run_sim(args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(field(r.err, "stopped-by"), c.stopped_by) << r.err;
  // Searching up to the newline makes a message with anything added at its end fail.
  if (*c.message) {
    EXPECT_NE(r.err.find(std::string("velmor-sim: ") + c.message + "\n"), std::string::npos)
        << r.err;
  }
}

// A named constant because the cases keep its c_str(): a temporary string there would leave them a
// dangling pointer.
const std::string kUnfinished = "scenario: step 1 (line 3, delay) had not finished";

// Most pairs appear twice, once for each end coming first, and the limits are chosen around the
// line spacing of about 20 ms. A stall of 1ms is shorter than that gap and strikes, while 100ms is
// longer and does not. AC2C comes after about 40 ms, so a duration of 30ms leaves it waiting (42)
// and one of 1s does not (0). The case whose text never comes gives no --timeout, yet expects to
// be stopped by one. A new case should keep a clear margin between its two times.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckPairs,
    ::testing::Values(
        // scenario with each of the others
        PairCase{"expect text came, then the scenario failed", kFailsLate,
                 {"--expect-text", "Data: AC2C"}, 6, "scenario-failed", ""},
        PairCase{"expect text and scenario both passed", kPasses,
                 {"--expect-text", "Data: AC2C"}, 0, "scenario", ""},
        PairCase{"scenario passed, expect text never came", kPasses,
                 {"--expect-text", "never"}, 42, "timeout",
                 "timeout: still waiting for \"never\""},
        PairCase{"scenario passing while a fail text comes", kPassesLate,
                 {"--fail-text", "16C24"}, 5, "fail-text", "fail-text: \"16C24\" was sent"},
        PairCase{"scenario passed, no fail text", kPasses, {"--fail-text", "never"}, 0,
                 "scenario", ""},
        PairCase{"timeout before the scenario ends", kPassesLate, {"--timeout", "100ms"}, 42,
                 "timeout", kUnfinished.c_str()},
        PairCase{"scenario before the timeout", kPasses, {"--timeout", "1s"}, 0, "scenario", ""},
        PairCase{"stall during the scenario", kPassesLate, {"--stall", "1ms"}, 4, "stall", ""},
        PairCase{"scenario passed with no stall", kPasses, {"--stall", "100ms"}, 0, "scenario",
                 ""},
        PairCase{"lines before the scenario ends", kPassesLate, {"--lines", "2"}, 42, "lines",
                 kUnfinished.c_str()},
        PairCase{"scenario before the lines", kPasses, {"--lines", "10"}, 0, "scenario", ""},
        PairCase{"duration before the scenario ends", kPassesLate, {"--duration", "50ms"}, 42,
                 "duration", kUnfinished.c_str()},
        PairCase{"scenario before the duration", kPasses, {"--duration", "1s"}, 0, "scenario",
                 ""},
        // expect-text with the rest
        PairCase{"fail text before the expected one", "",
                 {"--expect-text", "236C6", "--fail-text", "AC2C"}, 5, "fail-text", ""},
        PairCase{"expected text before the fail text", "",
                 {"--expect-text", "AC2C", "--fail-text", "236C6"}, 0, "expect-text", ""},
        PairCase{"timeout before the expected text", "",
                 {"--expect-text", "236C6", "--timeout", "50ms"}, 42, "timeout",
                 "timeout: still waiting for \"236C6\""},
        PairCase{"expected text before the timeout", "",
                 {"--expect-text", "AC2C", "--timeout", "1s"}, 0, "expect-text", ""},
        PairCase{"stall before the expected text", "", {"--expect-text", "AC2C", "--stall", "1ms"},
                 4, "stall", ""},
        PairCase{"expected text with no stall", "", {"--expect-text", "AC2C", "--stall", "100ms"},
                 0, "expect-text", ""},
        PairCase{"lines before the expected text", "", {"--expect-text", "AC2C", "--lines", "1"},
                 42, "lines", "lines: still waiting for \"AC2C\""},
        PairCase{"expected text before the lines", "", {"--expect-text", "AC2C", "--lines", "5"},
                 0, "expect-text", ""},
        PairCase{"duration before the expected text", "",
                 {"--expect-text", "AC2C", "--duration", "30ms"}, 42, "duration",
                 "duration: still waiting for \"AC2C\""},
        PairCase{"expected text before the duration", "",
                 {"--expect-text", "AC2C", "--duration", "1s"}, 0, "expect-text", ""},
        // fail-text with the rest
        PairCase{"fail text before the timeout", "", {"--fail-text", "16C24", "--timeout", "1s"},
                 5, "fail-text", ""},
        PairCase{"timeout with no fail text", "", {"--fail-text", "never", "--timeout", "30ms"},
                 42, "timeout", ""},
        PairCase{"stall with no fail text", "", {"--fail-text", "never", "--stall", "1ms"}, 4,
                 "stall", ""},
        PairCase{"fail text before the stall", "", {"--fail-text", "ADC", "--stall", "100ms"}, 5,
                 "fail-text", ""},
        PairCase{"fail text before the lines", "", {"--fail-text", "AC2C", "--lines", "5"}, 5,
                 "fail-text", ""},
        PairCase{"lines with no fail text", "", {"--fail-text", "never", "--lines", "2"}, 0,
                 "lines", ""},
        PairCase{"fail text before the duration", "", {"--fail-text", "AC2C", "--duration", "1s"},
                 5, "fail-text", ""},
        PairCase{"duration with no fail text", "",
                 {"--fail-text", "never", "--duration", "30ms"}, 0, "duration", ""},
        // timeout, stall, lines and duration
        PairCase{"stall before the timeout", "", {"--stall", "1ms", "--timeout", "1s"}, 4, "stall",
                 ""},
        PairCase{"timeout with no stall", "", {"--stall", "100ms", "--timeout", "30ms"}, 42,
                 "timeout", ""},
        PairCase{"lines before the timeout", "", {"--lines", "1", "--timeout", "1s"}, 0, "lines",
                 ""},
        PairCase{"timeout before the lines", "", {"--lines", "100", "--timeout", "30ms"}, 42,
                 "timeout", ""},
        PairCase{"duration before the timeout", "", {"--duration", "30ms", "--timeout", "1s"}, 0,
                 "duration", ""},
        PairCase{"timeout before the duration", "", {"--duration", "1s", "--timeout", "30ms"}, 42,
                 "timeout", ""},
        PairCase{"stall before the lines", "", {"--lines", "10", "--stall", "1ms"}, 4, "stall",
                 ""},
        PairCase{"lines with no stall", "", {"--lines", "1", "--stall", "100ms"}, 0, "lines", ""},
        PairCase{"stall before the duration", "", {"--duration", "1s", "--stall", "1ms"}, 4,
                 "stall", ""},
        PairCase{"duration with no stall", "", {"--duration", "30ms", "--stall", "100ms"}, 0,
                 "duration", ""},
        PairCase{"duration before the lines", "", {"--lines", "1000", "--duration", "50ms"}, 0,
                 "duration", ""},
        PairCase{"lines before the duration", "", {"--lines", "1", "--duration", "1s"}, 0, "lines",
                 ""}),
    [](const auto& info) { return test::case_name(info.param.what); });

}  // namespace
}  // namespace velmor::test
