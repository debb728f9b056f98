// velmor-sim's command line with arbitrary words: the input, split at NUL bytes, is argv after
// the program name. Every outcome is options or an exit code with a message; nothing throws.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kMaxWords = 64;
  std::vector<std::string> words{"velmor-sim"};
  std::string word;
  for (std::size_t k = 0; k < size && words.size() < kMaxWords; ++k) {
    if (data[k] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[k]));
    }
  }
  if (!word.empty() && words.size() < kMaxWords) words.push_back(word);
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const auto result = velmor::cli::parse_command_line(static_cast<int>(words.size()), argv.data(),
                                                      out, err);
  if (const int* code = std::get_if<int>(&result)) {
    // A refusal says why on one line.
    if (*code != 0 && err.str().empty()) __builtin_trap();
  }
  return 0;
}
