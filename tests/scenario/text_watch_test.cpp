// Expected texts match in order and across the bytes that came before them; forbidden texts
// match anywhere, also inside an expected one.
#include "scenario/text_watch.hpp"

#include <gtest/gtest.h>

namespace velmor::scenario {
namespace {

using Seen = TextWatch::Seen;

// Feeds `text` and returns what the last byte that changed anything saw, and at which index.
std::pair<Seen, std::size_t> feed(TextWatch& w, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Seen s = w.feed(text[i]); s != Seen::Nothing) return {s, i};
  }
  return {Seen::Nothing, text.size()};
}

TEST(TextWatch, ExpectedTextsMatchInOrderEachAfterTheLast) {
  TextWatch w({"ab", "ab"}, {});
  EXPECT_EQ(feed(w, "xxab"), std::pair(Seen::Nothing, std::size_t{4}));
  EXPECT_EQ(w.next_expected(), "ab");
  EXPECT_EQ(feed(w, "b"), std::pair(Seen::Nothing, std::size_t{1}));  // "ab" is used up
  EXPECT_EQ(feed(w, "aab"), std::pair(Seen::AllExpected, std::size_t{2}));
  EXPECT_FALSE(w.waiting_for_expected());
}

TEST(TextWatch, AMatchMayStartInsideARepeatOfItsFirstBytes) {
  TextWatch w({"aab"}, {});
  EXPECT_EQ(feed(w, "aaab"), std::pair(Seen::AllExpected, std::size_t{3}));
}

TEST(TextWatch, ForbiddenTextsMatchAnywhereAndWin) {
  TextWatch w({"OK"}, {"Fault", "K"});
  EXPECT_EQ(feed(w, "O"), std::pair(Seen::Nothing, std::size_t{1}));
  EXPECT_EQ(feed(w, "K"), std::pair(Seen::Forbidden, std::size_t{0}));
  EXPECT_EQ(w.forbidden_seen(), "K");
  EXPECT_EQ(feed(w, "HardFau"), std::pair(Seen::Nothing, std::size_t{7}));
  EXPECT_EQ(feed(w, "lt"), std::pair(Seen::Forbidden, std::size_t{1}));
  EXPECT_EQ(w.forbidden_seen(), "Fault");
}

}  // namespace
}  // namespace velmor::scenario
