/*
 * Matches a stream against expected and forbidden texts one byte at a time, without storing the
 * stream. Each byte goes first to the forbidden check, where a hit returns at once, then to the
 * expected text whose turn it is. Both compare a sliding window no longer than the texts need.
 */
#include "scenario/text_watch.hpp"

#include <algorithm>

namespace velmor::scenario {
namespace {

void keep_last(std::string& s, std::size_t n) {
  if (s.size() > n) s.erase(0, s.size() - n);
}

}  // namespace

TextWatch::TextWatch(std::vector<std::string> expected, std::vector<std::string> forbidden)
    : expected_(std::move(expected)), forbidden_(std::move(forbidden)) {
  for (const std::string& f : forbidden_)
    longest_forbidden_ = std::max(longest_forbidden_, f.size());
}

const std::string& TextWatch::next_expected() const {
  static const std::string kNone;
  return waiting_for_expected() ? expected_[next_] : kNone;
}

TextWatch::Seen TextWatch::feed(char c) {
  Seen seen = Seen::Nothing;
  if (longest_forbidden_ > 0) {
    tail_.push_back(c);
    keep_last(tail_, longest_forbidden_);
    for (const std::string& f : forbidden_) {
      if (tail_.ends_with(f)) {
        forbidden_seen_ = f;
        return Seen::Forbidden;
      }
    }
  }
  if (waiting_for_expected()) {
    since_match_.push_back(c);
    keep_last(since_match_, expected_[next_].size());
    if (since_match_ == expected_[next_]) {
      // Emptied so that matches cannot overlap: with "ab" then "bc" expected, "abc" completes only
      // the first.
      since_match_.clear();
      if (++next_ == expected_.size()) seen = Seen::AllExpected;
    }
  }
  return seen;
}

}  // namespace velmor::scenario
