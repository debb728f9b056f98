// The readers of the reports (lcov, genhtml, callgrind_annotate, gdb-multiarch) run through the
// shell, and the figures of velmor-sim's summary.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <utility>

namespace velmor::test {

// The output of a command run by the shell, standard error included, and its exit status.
inline std::pair<int, std::string> shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  return {WEXITSTATUS(pclose(pipe)), out};
}

// A number of the summary: summary_value(err, "instructions").
inline std::string summary_value(const std::string& err, const std::string& key) {
  std::smatch m;
  return std::regex_search(err, m, std::regex("\n" + key + ": (\\d+)\n")) ? m[1].str() : "";
}

}  // namespace velmor::test
