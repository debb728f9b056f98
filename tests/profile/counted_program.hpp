// The counted test program (tests/targets/counted.c) and the lines its [tags] mark.
#pragma once
#include <fstream>
#include <stdexcept>
#include <string>

namespace velmor::test {

inline const std::string kCountedElf = VELMOR_TARGETS_DIR "/counted.elf";
inline const std::string kCountedSource = VELMOR_SOURCE_DIR "/tests/targets/counted.c";

inline unsigned counted_line(const std::string& tag) {
  std::ifstream in(kCountedSource);
  std::string text;
  for (unsigned number = 1; std::getline(in, text); ++number) {
    if (text.find("[" + tag + "]") != std::string::npos) return number;
  }
  throw std::runtime_error("no line tagged [" + tag + "] in " + kCountedSource);
}

}  // namespace velmor::test
