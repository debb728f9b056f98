// Why a check or a scenario ended the run, for the summary's stopped-by line and the exit code.
#pragma once
#include <string>

namespace velmor::scenario {

enum class EndKind {
  ExpectText,      // every --expect-text appeared
  FailText,        // a --fail-text appeared
  Timeout,         // --timeout passed first
  Stall,           // the UART sent nothing for the --stall time
  ScenarioPassed,  // every step of the scenario passed
  ScenarioFailed,  // a step failed
};

struct RunEnd {
  EndKind kind;
  std::string message;  // one line for a failure ("" when there is nothing to add)
};

// "expect-text", "fail-text", "timeout", "stall", "scenario", "scenario-failed".
const char* stopped_by_name(EndKind kind);

}  // namespace velmor::scenario
