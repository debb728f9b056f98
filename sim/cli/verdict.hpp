// The verdict of a run's checks, in one place. Every check given must pass for exit 0; the
// first to fail decides the code; a check still waiting when the run ends gives the timeout's
// code. --expect-text and --scenario are awaited: they pass once they are done. --fail-text,
// --timeout and --stall pass unless they fire.
#pragma once
#include <optional>

#include "scenario/run_end.hpp"

namespace velmor::cli {

class Verdict {
 public:
  Verdict(bool expect_text, bool scenario, int timeout_code);

  // A check says how it ended. True when this decides the run, which then stops: the first
  // failure, or the pass of the last awaited check. Reports after that change nothing.
  bool report(const scenario::RunEnd& end);

  // The end that decided the run, if one has.
  const std::optional<scenario::RunEnd>& decisive() const { return decisive_; }
  bool expect_text_waiting() const { return expect_text_waiting_; }
  bool scenario_waiting() const { return scenario_waiting_; }
  bool waiting() const { return expect_text_waiting_ || scenario_waiting_; }
  // The exit code of the checks for a run that has ended, however it ended.
  int exit_code() const;

 private:
  bool expect_text_waiting_, scenario_waiting_;
  int timeout_code_;
  std::optional<scenario::RunEnd> decisive_;
};

// The exit code of a check that failed this way (0 for a pass).
int exit_code_of(scenario::EndKind kind, int timeout_code);

}  // namespace velmor::cli
