// Texts looked for in what the firmware sends: the expected ones in order, each after the end
// of the one before, and the forbidden ones anywhere.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace velmor::scenario {

class TextWatch {
 public:
  enum class Seen { Nothing, AllExpected, Forbidden };

  // Empty texts are refused by the caller; an empty list expects or forbids nothing.
  TextWatch(std::vector<std::string> expected, std::vector<std::string> forbidden);

  // One more byte from the line. AllExpected is returned once, with the byte that completes
  // the last expected text; Forbidden with every byte that completes a forbidden text.
  Seen feed(char c);

  bool waiting_for_expected() const { return next_ < expected_.size(); }
  // The expected text being waited for, "" when none is left.
  const std::string& next_expected() const;
  // The forbidden text seen last.
  const std::string& forbidden_seen() const { return forbidden_seen_; }

 private:
  std::vector<std::string> expected_, forbidden_;
  std::size_t next_ = 0;
  std::string since_match_;  // received since the last expected text, at most its length
  std::string tail_;         // the last bytes received, as long as the longest forbidden text
  std::size_t longest_forbidden_ = 0;
  std::string forbidden_seen_;
};

}  // namespace velmor::scenario
