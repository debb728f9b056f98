// Skipping idle waits changes nothing but speed: on the shipped image, the run with the idle
// fast-forward gives the same serial output, register trace, waveform and summary counts as the
// run that executes every cycle (--no-fast-forward).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "process.hpp"
#include "scratch_dir.hpp"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::vector<std::string> args;
};

// The summary without the lines that measure the host, not the run.
std::string summary_counts(const std::string& err) {
  std::istringstream in(err);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("host-time:", 0) == 0 || line.rfind("real-time-factor:", 0) == 0) continue;
    kept += line + "\n";
  }
  return kept;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Exactness : public ::testing::TestWithParam<Case> {};

TEST_P(Exactness, FastForwardGivesTheRunOfEveryCycle) {
  const fs::path dir = fs::temp_directory_path() /
                       ("velmor-exact-" + std::to_string(getpid()) + "-" + GetParam().name);
  fs::create_directories(dir);
  struct Run {
    Finished result;
    std::string trace, vcd;
  } runs[2];
  for (int exact = 0; exact < 2; ++exact) {
    const fs::path trace = dir / (std::to_string(exact) + ".trace");
    const fs::path vcd = dir / (std::to_string(exact) + ".vcd");
    std::vector<std::string> args = {kFirmware,       "--duration", "700ms",       "--fast",
                                     "--trace",       trace,        "--vcd",       vcd};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    if (exact) args.push_back("--no-fast-forward");
    runs[exact].result = run_sim(args);
    runs[exact].trace = slurp(trace);
    runs[exact].vcd = slurp(vcd);
  }
  fs::remove_all(dir);
  const auto &fast = runs[0], &every_cycle = runs[1];
  ASSERT_EQ(fast.result.exit_code, 0) << fast.result.err;
  ASSERT_EQ(every_cycle.result.exit_code, 0) << every_cycle.result.err;
  EXPECT_GT(fast.result.out.size(), 200u);  // the run reported lines
  EXPECT_EQ(fast.result.out, every_cycle.result.out);
  EXPECT_EQ(summary_counts(fast.result.err), summary_counts(every_cycle.result.err));
  EXPECT_TRUE(fast.trace == every_cycle.trace) << "the register traces differ";
  EXPECT_TRUE(fast.vcd == every_cycle.vcd) << "the waveforms differ";
}

INSTANTIATE_TEST_SUITE_P(
    ShippedImage, Exactness,
    ::testing::Values(Case{"DefaultSine", {}},
                      Case{"NoisyRamp", {"--input", "noise:0x40+ramp:0:0x3FFFF:300ms", "--seed", "5"}},
                      Case{"FullScale", {"--input", "const:0x3FFFF"}},
                      Case{"ResetMidLine", {"--reset-at", "123.4567ms", "--input", "sine:0x20000:0x1FFFF:7hz"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::test
