/*
 * Decides when a run is over and which exit code it gets. report() takes each end as it comes and
 * keeps the first decisive one; exit_code() then maps that one's kind through exit_code_of().
 */
#include "cli/verdict.hpp"

#include "cli/options.hpp"

namespace velmor::cli {

using scenario::EndKind;

int exit_code_of(EndKind kind, int timeout_code) {
  switch (kind) {
    case EndKind::ExpectText:
    case EndKind::ScenarioPassed:
      return kExitOk;
    case EndKind::FailText:
      return kExitFailText;
    case EndKind::Timeout:
      return timeout_code;
    case EndKind::Stall:
      return kExitStall;
    case EndKind::ScenarioFailed:
      return kExitScenarioFailed;
  }
  return kExitFailure;
}

Verdict::Verdict(bool expect_text, bool scenario, int timeout_code)
    : expect_text_waiting_(expect_text), scenario_waiting_(scenario), timeout_code_(timeout_code) {}

bool Verdict::report(const scenario::RunEnd& end) {
  if (decisive_) return false;
  switch (end.kind) {
    case EndKind::ExpectText:
      expect_text_waiting_ = false;
      break;
    case EndKind::ScenarioPassed:
      scenario_waiting_ = false;
      break;
    case EndKind::ScenarioFailed:
      scenario_waiting_ = false;
      decisive_ = end;
      return true;
    // Any other kind decides the run at once, even with a success still awaited.
    default:
      decisive_ = end;
      return true;
  }
  // With both successes awaited, the first returns false here and the second decides.
  if (waiting()) return false;
  decisive_ = end;
  return true;
}

int Verdict::exit_code() const {
  if (decisive_) return exit_code_of(decisive_->kind, timeout_code_);
  // With nothing decisive reported, a success still awaited counts as a timeout.
  return waiting() ? timeout_code_ : kExitOk;
}

}  // namespace velmor::cli
