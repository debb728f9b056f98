// One run of velmor-sim: the board with its firmware, the serial port, the recorders and the
// loop that advances simulated time until a stop condition holds.
#pragma once
#include <ostream>

#include "cli/options.hpp"

namespace velmor::cli {

// Runs the board as the options say and returns the process exit code. Errors are one line
// "velmor-sim: ..." on `err`, and so is the summary at the end.
int run_session(const Options& options, std::ostream& err);

}  // namespace velmor::cli
