// --coverage and --profile beside the other ways a run is driven and ended: the run checks, a
// scenario, resets and a debugger. The reports describe the run as far as it went, however it
// ended, and a debugger's stops and steps change no count.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "cli/process.hpp"
#include "cli/scratch_dir.hpp"
#include "profile/counted_program.hpp"
#include "profile/shell.hpp"

namespace velmor::test {
namespace {

class CombinedRuns : public ScratchDirTest {};

TEST_F(CombinedRuns, ReportsOfRunsEndedByChecksAScenarioOrAfterAReset) {
  const struct {
    std::vector<std::string> words;
    int exit_code;
    const char* main_entered;  // main's FNDA: once, and again after each reset
  } cases[] = {
      {{"--scenario", VELMOR_SOURCE_DIR "/scenarios/reset-mid-line.yaml"}, 0, "2"},
      {{"--expect-text", "ADC1 Data: 20024", "--input", "const:0x20024"}, 0, "1"},
      {{"--expect-text", "never sent", "--timeout", "30ms"}, 42, "1"},
      {{"--stall", "1ms"}, 4, "1"},
      {{"--fail-text", "Data", "--duration", "1s"}, 5, "1"},
      {{"--duration", "120ms", "--reset-at", "50ms"}, 0, "2"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{kFirmware,    "--fast",         "--serial",  "none",
                                  "--coverage", path("run.info"), "--profile", path("run.cg")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(args[8] + " " + args[9]);
    const Finished f = Child(args).finish();
    ASSERT_EQ(f.exit_code, c.exit_code) << f.err;
    // The profile's totals are the summary's, up to the tick the check ended the run on.
    EXPECT_NE(slurp(path("run.cg"))
                  .find("\nsummary: " + summary_value(f.err, "instructions") + " " +
                        summary_value(f.err, "simulated-ticks") + "\n"),
              std::string::npos)
        << f.err;
    const std::string tracefile = slurp(path("run.info"));
    EXPECT_NE(tracefile.find(std::string("\nFNDA:") + c.main_entered + ",main\n"),
              std::string::npos)
        << tracefile;
    std::filesystem::remove(path("run.info"));
    std::filesystem::remove(path("run.cg"));
  }
}

// Counting steps the core one instruction a block; the run itself stays as it was, to the byte.
TEST_F(CombinedRuns, CountingChangesNoOtherOutputOfTheRun) {
  const char* kinds[] = {"serial output", "summary", "waveform", "trace"};
  std::map<bool, std::vector<std::string>> outputs;
  for (const bool counting : {false, true}) {
    const std::string name = counting ? "counted" : "plain";
    std::vector<std::string> args{kFirmware,    "--fast",
                                  "--duration", "300ms",
                                  "--input",    "sine:2.5v:2v:5hz",
                                  "--reset-at", "120ms",
                                  "--vcd",      path(name + ".vcd"),
                                  "--trace",    path(name + ".trace")};
    if (counting) {
      args.insert(args.end(), {"--coverage", path("run.info"), "--profile", path("run.cg")});
    }
    const Finished f = Child(args).finish();
    ASSERT_EQ(f.exit_code, 0) << f.err;
    const std::string summary =
        std::regex_replace(f.err, std::regex("\\n(host-time|real-time-factor): [^\\n]*"), "");
    outputs[counting] = {f.out, summary, slurp(path(name + ".vcd")), slurp(path(name + ".trace"))};
  }
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_TRUE(outputs[true][i] == outputs[false][i]) << kinds[i] << " differs";
  }
}

// Breakpoints, single steps, `next` over a call and a stop in an interrupt handler: the files
// of the debugged run are those of the run without a debugger.
TEST_F(CombinedRuns, DebuggerSessionLeavesTheCountsAsTheyWere) {
  const std::vector<std::string> counted{kCountedElf, "--semihosting", "--serial", "none"};
  auto plain = counted;
  plain.insert(plain.end(), {"--coverage", path("plain.info"), "--profile", path("plain.cg")});
  ASSERT_EQ(Child(plain).finish().exit_code, 0);

  auto debugged = counted;
  debugged.insert(debugged.end(), {"--gdb", "0", "--gdb-wait", "--coverage", path("gdb.info"),
                                   "--profile", path("gdb.cg")});
  Child sim(debugged);
  const std::regex listening(R"(127\.0\.0\.1:(\d+))");
  std::smatch port;
  ASSERT_TRUE(sim.read_err_until(
      [&](const std::string& err) { return std::regex_search(err, port, listening); },
      std::chrono::seconds(10)))
      << sim.err_so_far();
  const std::string script = path("session.gdb");
  std::ofstream(script) << "set pagination off\nset confirm off\ntarget remote :" << port[1] << R"(
break square
continue
stepi
stepi
continue
next
delete
break SysTick_Handler
continue
stepi
delete
continue
kill
)";
  const auto [status, gdb] = shell("gdb-multiarch -batch -nx -x " + script + " " + kCountedElf);
  EXPECT_EQ(status, 0) << gdb;
  // The program's exit stops it under the debugger, which ends the run there.
  EXPECT_NE(gdb.find("exited with status 0"), std::string::npos) << gdb;
  const Finished f = sim.finish();
  ASSERT_EQ(f.exit_code, 0) << f.err;
  EXPECT_EQ(slurp(path("gdb.info")), slurp(path("plain.info")));
  EXPECT_EQ(slurp(path("gdb.cg")), slurp(path("plain.cg")));
}

}  // namespace
}  // namespace velmor::test
