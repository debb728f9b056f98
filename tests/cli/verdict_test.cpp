// The rule of the run's checks on sequences of reports: every check given must pass for 0, the
// first to fail decides, and a check still waiting at the end gives the timeout's code.
#include "cli/verdict.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "case_name.hpp"

namespace velmor::cli {
namespace {

using scenario::EndKind;

struct VerdictCase {
  const char* what;
  bool expect_text, scenario;
  std::vector<EndKind> reports;
  int decided_after;  // how many reports decide the run; 0 when none does
  int exit_code;
  friend void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.what; }
};

class VerdictRule : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictRule, DecidesOnceAndGivesTheCode) {
  const VerdictCase& c = GetParam();
  Verdict verdict(c.expect_text, c.scenario, 42);
  int decided_after = 0;
  for (std::size_t i = 0; i < c.reports.size(); ++i) {
    if (verdict.report({c.reports[i], ""})) {
      EXPECT_EQ(decided_after, 0) << "decided twice";
      decided_after = static_cast<int>(i) + 1;
    }
  }
  EXPECT_EQ(decided_after, c.decided_after);
  EXPECT_EQ(verdict.exit_code(), c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerdictRule,
    ::testing::Values(
        VerdictCase{"no checks", false, false, {}, 0, 0},
        VerdictCase{"expected text alone", true, false, {EndKind::ExpectText}, 1, 0},
        VerdictCase{"expected text still waiting", true, false, {}, 0, 42},
        VerdictCase{"a pass waits for the scenario", true, true,
                    {EndKind::ExpectText, EndKind::ScenarioPassed}, 2, 0},
        VerdictCase{"a failure after a pass decides", true, true,
                    {EndKind::ExpectText, EndKind::ScenarioFailed}, 2, 6},
        VerdictCase{"the first failure decides", false, false,
                    {EndKind::Stall, EndKind::FailText}, 1, 4},
        VerdictCase{"a pass after a failure changes nothing", true, false,
                    {EndKind::FailText, EndKind::ExpectText}, 1, 5},
        VerdictCase{"scenario waiting, the text came", true, true, {EndKind::ExpectText}, 0, 42},
        VerdictCase{"timeout while waiting", false, true, {EndKind::Timeout}, 1, 42}),
    [](const auto& info) { return test::case_name(info.param.what); });

}  // namespace
}  // namespace velmor::cli
