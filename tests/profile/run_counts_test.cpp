// Coverage and profiles of real runs, read back with lcov, genhtml and callgrind_annotate: the
// counted program's counts are known by construction, and the idle fast-forward changes no
// byte of either file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "cli/process.hpp"
#include "cli/scratch_dir.hpp"
#include "profile/counted_program.hpp"
#include "profile/shell.hpp"

namespace velmor::test {
namespace {

// Line numbers are kept without their source file, so records of two sources would share keys. A
// branch's count stays text because lcov writes "-" where the condition was never evaluated.
struct Tracefile {
  std::map<unsigned, std::uint64_t> lines;                                  // DA
  std::map<std::string, std::uint64_t> functions;                          // FNDA
  std::map<std::tuple<unsigned, unsigned, unsigned>, std::string> branches;  // BRDA
};

// Picks out three record types by their prefix and skips the rest. For "FNDA:3,square" the comma
// is at index 6, so the count is the one character from index 5 and the name is what follows the
// comma.
Tracefile parse_tracefile(const std::string& text) {
  Tracefile t;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    unsigned a = 0, b = 0, c = 0;
    unsigned long long n = 0;
    char taken[32] = {};
    // sscanf matches the literal from the first character, so FNDA and BRDA lines, which merely
    // contain "DA:", fail here.
    if (std::sscanf(line.c_str(), "DA:%u,%llu", &a, &n) == 2) t.lines[a] = n;
    if (line.rfind("FNDA:", 0) == 0) {
      const auto comma = line.find(',');
      t.functions[line.substr(comma + 1)] = std::stoull(line.substr(5, comma - 5));
    }
    // The width 31 leaves room for the terminator in the 32 bytes of taken.
    if (std::sscanf(line.c_str(), "BRDA:%u,%u,%u,%31s", &a, &b, &c, taken) == 4) {
      t.branches[{a, b, c}] = taken;
    }
  }
  return t;
}

// The lines of an edge: calls=COUNT LINE-OF-THE-CALLEE, then the site's line and inclusive
// costs (Instructions and Ticks, equal here: one tick an instruction).
std::string edge(unsigned calls, const char* callee, const char* site, unsigned cost) {
  // edge(3, "square-entry", "call", 33) gives "calls=3 E" and then "C 33 33", E and C being the
  // lines those tags mark. The cost covers all the calls together, not one of them.
  return "calls=" + std::to_string(calls) + " " + std::to_string(counted_line(callee)) + "\n" +
         std::to_string(counted_line(site)) + " " + std::to_string(cost) + " " +
         std::to_string(cost) + "\n";
}

// lcov leaves branch data out unless told otherwise, so the summary, the HTML and the merge below
// each need this option.
constexpr const char* kBranches = "--rc lcov_branch_coverage=1";

class RunCounts : public ScratchDirTest {
 protected:
  // Runs the counted program to its own end with the given options added. The exit code is checked
  // with EXPECT because ASSERT cannot be used in a function that returns a value; a failed run
  // therefore still reaches the caller's comparisons.
  Finished run_counted(std::vector<std::string> extra) {
    std::vector<std::string> args{kCountedElf, "--semihosting", "--serial", "none", "--fast"};
    args.insert(args.end(), extra.begin(), extra.end());
    Finished f = Child(args).finish();
    EXPECT_EQ(f.exit_code, 0) << f.err;
    return f;
  }
};

// Each figure follows from ten rounds numbered 0 to 9, so a change to the counted program's loop
// or conditions has to be carried over here. The at() lookups throw when a record is absent, which
// fails the test too.
TEST_F(RunCounts, TracefileHoldsTheCountsOfTheProgramsConstruction) {
  run_counted({"--coverage", path("run.info")});
  const Tracefile t = parse_tracefile(slurp(path("run.info")));
  // Ten rounds; the loop's test runs once more than its body.
  EXPECT_EQ(t.lines.at(counted_line("loop")), 11u);
  EXPECT_EQ(t.lines.at(counted_line("body")), 10u);
  EXPECT_EQ(t.lines.at(counted_line("every-fourth")), 10u);
  EXPECT_EQ(t.lines.at(counted_line("call")), 3u);  // rounds 0, 4 and 8
  EXPECT_EQ(t.lines.at(counted_line("square")), 3u);
  EXPECT_EQ(t.lines.at(counted_line("tick")), 1u);
  // The whole map is compared, so an extra or a missing function fails as well as a wrong count.
  EXPECT_EQ(t.functions, (std::map<std::string, std::uint64_t>{{"square", 3},
                                                              {"clamp5", 10},
                                                              {"SysTick_Handler", 1},
                                                              {"exit_program", 1},
                                                              {"Reset_Handler", 1}}));
  // Branch 0 is taken (the branch went, the IT condition passed), branch 1 not taken.
  const auto branch = [&](const char* tag, unsigned which) {
    return t.branches.at({counted_line(tag), 0, which});
  };
  // Rounds 6 to 9 pass the condition, four of them, and rounds 0 to 5 do not, which gives the 6
  // below.
  EXPECT_EQ(branch("clamp", 0), "4");  // MOVHI for the rounds above 5
  EXPECT_EQ(branch("clamp", 1), "6");
  // The branch skips the call, so it goes in the 10 - 3 = 7 rounds that make none.
  EXPECT_EQ(branch("every-fourth", 0), "7");  // BNE past the call
  EXPECT_EQ(branch("every-fourth", 1), "3");
  // Of the 11 tests, ten lead into the body and the last one leaves the loop.
  EXPECT_EQ(branch("loop", 0), "10");
  EXPECT_EQ(branch("loop", 1), "1");

  // lcov and genhtml read it as it is.
  const auto [summary_status, summary] =
      shell("lcov --summary " + std::string(kBranches) + " " + path("run.info"));
  EXPECT_EQ(summary_status, 0) << summary;
  EXPECT_NE(summary.find("functions..: 100.0% (5 of 5 functions)"), std::string::npos) << summary;
  // Four conditions with two outcomes each make eight. The wait loop's branch has no count checked
  // above, but 100% here requires that it went both ways.
  EXPECT_NE(summary.find("branches...: 100.0% (8 of 8 branches)"), std::string::npos) << summary;
  const auto [html_status, html] = shell("genhtml -q " + std::string(kBranches) + " -o " +
                                         path("html") + " " + path("run.info"));
  EXPECT_EQ(html_status, 0) << html;
  EXPECT_TRUE(std::filesystem::exists(path("html/index.html")));
  // Two runs merge with lcov -a: every count adds up.
  const auto [merge_status, merge] = shell("lcov -q " + std::string(kBranches) + " -a " +
                                           path("run.info") + " -a " + path("run.info") +
                                           " -o " + path("twice.info"));
  EXPECT_EQ(merge_status, 0) << merge;
  const Tracefile twice = parse_tracefile(slurp(path("twice.info")));
  // Merging the file with itself doubles each count: 11 + 11 = 22 here, 3 + 3 and 4 + 4 below.
  EXPECT_EQ(twice.lines.at(counted_line("loop")), 22u);
  EXPECT_EQ(twice.functions.at("square"), 6u);
  EXPECT_EQ(twice.branches.at({counted_line("clamp"), 0, 0}), "8");
}

TEST_F(RunCounts, ProfileHasTheCallsAndTotalsCallgrindAnnotateReads) {
  const Finished f = run_counted({"--profile", path("run.cg")});
  const std::string profile = slurp(path("run.cg"));
  // Costs are inclusive totals over all calls: ten calls of four instructions make 40, and three
  // of eleven make 33 in the next check.
  EXPECT_NE(profile.find(edge(10, "clamp", "body", 10 * 4)), std::string::npos) << profile;
  EXPECT_NE(profile.find(edge(3, "square-entry", "call", 3 * 11)), std::string::npos) << profile;
  // SysTick's handler is called from the wait loop it interrupted.
  EXPECT_NE(profile.find(edge(1, "tick-entry", "wait", 12)), std::string::npos) << profile;

  const auto [status, annotated] = shell("callgrind_annotate " + path("run.cg"));
  EXPECT_EQ(status, 0) << annotated;
  std::smatch totals;
  // This has to be an ASSERT, since the captures read below exist only after a match. The first
  // column is instructions and the second ticks.
  ASSERT_TRUE(std::regex_search(annotated, totals,
                                std::regex(R"(([\d,]+) \(100\.0%\) +([\d,]+) \(100\.0%\) +PROGRAM TOTALS)")))
      << annotated;
  // callgrind_annotate groups digits with commas and the summary does not, so "1,234" must become
  // "1234" before the two are compared.
  const auto plain = [](std::string s) { return std::regex_replace(s, std::regex(","), ""); };
  EXPECT_EQ(plain(totals[1]), summary_value(f.err, "instructions"));
  EXPECT_EQ(plain(totals[2]), summary_value(f.err, "simulated-ticks"));
}

// Runs the firmware for the same simulated second twice, once skipping idle time and once with
// --no-fast-forward, and compares the reports byte for byte.
TEST_F(RunCounts, FastForwardChangesNoByteOfEitherFileOnTheShippedImage) {
  std::map<bool, Finished> runs;
  for (const bool fast_forward : {true, false}) {
    const std::string name = fast_forward ? "ff" : "every-cycle";
    std::vector<std::string> args{kFirmware, "--fast", "--serial", "none", "--duration", "1s",
                                  "--coverage", path(name + ".info"), "--profile",
                                  path(name + ".cg")};
    if (!fast_forward) args.push_back("--no-fast-forward");
    runs[fast_forward] = Child(args).finish();
    ASSERT_EQ(runs[fast_forward].exit_code, 0) << runs[fast_forward].err;
  }
  EXPECT_EQ(slurp(path("ff.info")), slurp(path("every-cycle.info")));
  // With both profiles equal, checking the totals of one against its summary is enough.
  EXPECT_EQ(slurp(path("ff.cg")), slurp(path("every-cycle.cg")));
  // The profile's totals are the summary's, skipped rounds and idle time included.
  EXPECT_NE(slurp(path("ff.cg")).find("\nsummary: " + summary_value(runs[true].err, "instructions") +
                                      " " + summary_value(runs[true].err, "simulated-ticks") + "\n"),
            std::string::npos);
}

TEST_F(RunCounts, OutputsAreWrittenThroughLinksAndAFailedWriteExitsOne) {
  // The link dangles at first, so the run has to create the target through it. Writing a new file
  // over the link's name would fail the is_symlink check below.
  std::filesystem::create_symlink(path("target.info"), path("link.info"));
  run_counted({"--coverage", path("link.info"), "--timeout", "1s"});
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.info")));
  EXPECT_NE(slurp(path("target.info")).find("end_of_record"), std::string::npos);

  // /dev/full can be opened but refuses each write with ENOSPC, so the error appears only once the
  // profile is written. The same program exits 0 in run_counted, so the 1 comes from the output.
  Finished f = Child({kCountedElf, "--semihosting", "--serial", "none", "--fast", "--profile",
                      "/dev/full"})
                   .finish();
  EXPECT_EQ(f.exit_code, 1);
  EXPECT_NE(f.err.find("velmor-sim: cannot write /dev/full: No space left on device\n"),
            std::string::npos)
      << f.err;
}

TEST_F(RunCounts, ProfileOfAnImageWithoutLinesHasItsFunctionsBySymbol) {
  Finished f = Child({VELMOR_TARGETS_DIR "/core_probe.elf", "--serial", "none", "--duration",
                      "1ms", "--profile", path("probe.cg")})
                   .finish();
  ASSERT_EQ(f.exit_code, 0) << f.err;
  EXPECT_NE(slurp(path("probe.cg")).find("fl=(1) ???\nfn=(1) Reset_Handler\n0 16000 16000\n"),
            std::string::npos);
}

}  // namespace
}  // namespace velmor::test
