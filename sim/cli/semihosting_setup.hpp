// What the semihosting calls of a run are given (--semihosting and the options after it): the
// command line, the image's heap and stack, the host directory and the epoch. The console is
// the session's.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "cli/options.hpp"
#include "core/machine.hpp"

namespace velmor::cli {

// SYS_GET_CMDLINE: the image's name as given, then the words of --semihosting-cmdline.
std::string semihosting_command_line(const std::string& image, const std::string& words);

// The one line told for a notice of the calls (without the "velmor-sim: " in front).
std::string semihosting_notice(SemihostingNotice notice, std::string_view name,
                               const std::string& root);

// The settings for the image loaded in `machine`. Opens --semihosting-root, and throws
// std::runtime_error("--semihosting-root: DIR: reason") when it cannot. `tell` gets the
// first notice of each kind in a run.
SemihostingSettings semihosting_settings(const Options& options, Machine& machine,
                                         SemihostingConsole console,
                                         std::function<void(const std::string&)> tell);

}  // namespace velmor::cli
