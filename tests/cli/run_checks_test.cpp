// --expect-text, --fail-text, --timeout and --stall on the shipped firmware: each ends the run
// with its own exit code and stopped-by line, at the simulated time it is due.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "process.hpp"

namespace velmor::test {
namespace {

// The value of "name: value" on stderr, "" when the line is missing.
struct CheckCase {
  // Printed by PrintTo when a case fails, and also turned into the test's name by case_name, so it
  // should differ from case to case.
  const char* what;
  std::vector<std::string> args;
  int exit_code;
  const char* stopped_by;
  const char* message;  // the one line before the summary, "" for none
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }
};

// The parameter carries everything a case needs; the fixture has no state, and each case starts
// its own child process.
class RunChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RunChecks, EndTheRunWithTheirCode) {
  const CheckCase& c = GetParam();
  // Words common to all cases. With --fast the run need not keep to real time, and the limits in
  // the cases are simulated times, so the host's speed does not decide the outcome.
  std::vector<std::string> args = {kFirmware, "--fast"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Finished r = run_sim(args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  // field gives "" when the summary has no such line, so a missing summary fails here too.
  EXPECT_EQ(field(r.err, "stopped-by"), c.stopped_by) << r.err;
  // True when the message is not empty. An empty one is a claim of its own: no "velmor-sim: " line
  // may appear anywhere on standard error.
  if (*c.message) {
    EXPECT_NE(r.err.find(std::string("velmor-sim: ") + c.message + "\n"), std::string::npos)
        << r.err;
  } else {
    EXPECT_EQ(r.err.find("velmor-sim: "), std::string::npos) << r.err;
  }
}

// The ramp's first lines are 100, AC2C, 16C24, 236C6 (20 ms apart).
const std::string kRamp = "ramp:0:0x3FFFF:100ms";

// When several ends are possible, the first one due decides the code. "Data: 100 " is sent before
// "Data: AC2C", so once AC2C has matched it is still awaited, and the timeout ends the run with
// 42. In the other order of events, AC2C is the second line and 236C6 the fourth, so the fail text
// wins with 5. Running out of lines with a text still awaited also gives 42, but stopped-by says
// lines. A duration of 30 ms comes before the 1 s timeout and ends with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunChecks,
    ::testing::Values(
        CheckCase{"expected texts in order",
                  {"--input", kRamp, "--expect-text", "Data: AC2C", "--expect-text", "Data: 16C24",
                   "--timeout", "1s"},
                  0,
                  "expect-text",
                  ""},
        CheckCase{"an expected text that came before the one ahead of it does not count",
                  {"--input", kRamp, "--expect-text", "Data: AC2C", "--expect-text", "Data: 100 ",
                   "--timeout", "200ms"},
                  42,
                  "timeout",
                  "timeout: still waiting for \"Data: 100 \""},
        CheckCase{"fail text",
                  {"--input", kRamp, "--fail-text", "16C24", "--timeout", "1s"},
                  5,
                  "fail-text",
                  "fail-text: \"16C24\" was sent"},
        CheckCase{"fail text before an expected one",
                  {"--input", kRamp, "--expect-text", "236C6", "--fail-text", "AC2C"},
                  5,
                  "fail-text",
                  "fail-text: \"AC2C\" was sent"},
        CheckCase{"timeout with its own code",
                  {"--timeout", "30ms", "--timeout-exit-code", "9"},
                  9,
                  "timeout",
                  ""},
        CheckCase{"the lines ran out before the text came",
                  {"--lines", "2", "--expect-text", "never"},
                  42,
                  "lines",
                  "lines: still waiting for \"never\""},
        CheckCase{"duration is a normal end",
                  {"--duration", "30ms", "--timeout", "1s"},
                  0,
                  "duration",
                  ""},
        CheckCase{
            "stall", {"--stall", "1ms"}, 4, "stall", "stall: nothing sent for 0.001000000 s"}),
    [](const auto& info) { return test::case_name(info.param.what); });

TEST(RunChecksAt, TheTimeoutEndsTheRunAtItsTick) {
  const Finished r = run_sim({kFirmware, "--fast", "--timeout", "25ms", "--serial", "none"});
  EXPECT_EQ(r.exit_code, 42);
  // 25 ms at 16,000 ticks per millisecond is 400,000. The match is exact, so the run may not
  // overshoot even by one instruction's ticks.
  EXPECT_EQ(field(r.err, "simulated-ticks"), "400000");
}

TEST(RunChecksAt, AnExpectedTextGivesUpAfterTenSecondsWithoutATimeout) {
  const Finished r = run_sim({kFirmware, "--fast", "--expect-text", "never", "--serial", "none"});
  EXPECT_EQ(r.exit_code, 42);
  EXPECT_EQ(field(r.err, "stopped-by"), "timeout");
  // The default limit of 10 s times 16,000,000 ticks per second.
  EXPECT_EQ(field(r.err, "simulated-ticks"), "160000000");
  EXPECT_NE(r.err.find("velmor-sim: timeout: still waiting for \"never\"\n"), std::string::npos)
      << r.err;
}

TEST(RunChecksAt, AStallSaysWhereTheCoreWaitsAndWhatItPolls) {
  // A byte takes 1.04 ms at 9600 baud, so 1 ms after one byte the firmware still waits for the
  // transmit-buffer-empty interrupt of the next.
  const Finished r = run_sim({kFirmware, "--fast", "--stall", "1ms", "--serial", "none"});
  EXPECT_EQ(r.exit_code, 4);
  // The offset and the variable's address belong to the shipped image, so firmware built with
  // another layout needs a new text here.
  EXPECT_EQ(field(r.err, "waiting-in"), "SendString+0x22 polling ucTxBufferEmpty (0x20000000)");
}

TEST(RunChecksAt, MalformedValuesAreUsageErrors) {
  // Each message is the whole of standard error, compared for equality, so a summary or a second
  // line would fail the case. "5" is refused for its missing unit, and 256 because an exit status
  // has only one byte.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--expect-text", ""},
       "velmor-sim: --expect-text: the value is empty; give TEXT, e.g. --expect-text 'ADC1 "
       "Data: 3FFFF'\n"},
      {{"--fail-text", ""},
       "velmor-sim: --fail-text: the value is empty; give TEXT, e.g. --fail-text Fault\n"},
      {{"--timeout", "5"},
       "velmor-sim: --timeout: '5' is not a time: give a number and a unit, e.g. 2s, 150ms, "
       "20us\n"},
      {{"--stall", "0ms"}, "velmor-sim: --stall: '0ms' is shorter than one tick\n"},
      {{"--timeout", "1s", "--timeout-exit-code", "256"},
       "velmor-sim: --timeout-exit-code: '256' is too large; give a whole number up to 255\n"},
  };
  for (const auto& [words, message] : cases) {
    std::vector<std::string> args = {kFirmware};
    args.insert(args.end(), words.begin(), words.end());
    const Finished r = run_sim(args);
    EXPECT_EQ(r.exit_code, 2) << words[0];
    EXPECT_EQ(r.err, message);
  }
  // An exit code for the timeout is a usage error when no --timeout is given for it to apply to.
  const Finished alone = run_sim({kFirmware, "--timeout-exit-code", "3"});
  EXPECT_EQ(alone.exit_code, 2);
}

}  // namespace
}  // namespace velmor::test
