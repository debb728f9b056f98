// The arena of translated host code: a page of it is writable only while code is being added,
// and executable only once sealed, never both.
#include "cpu/code_arena.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace velmor::cpu {
namespace {

// The permissions of the mapping that holds `p`, as /proc/self/maps gives them ("r-xp").
std::string permissions_at(const void* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long begin = 0, end = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, permissions) == 3 &&
        address >= begin && address < end) {
      return permissions;
    }
  }
  return "(not mapped)";
}

TEST(CodeArena, APageIsWritableUntilSealedAndExecutableOnlyAfter) {
  CodeArena arena;
  ASSERT_TRUE(arena.usable());
  const std::uint8_t ret[] = {0xC3};
  const std::uint8_t* first = arena.add(ret, 7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(permissions_at(first), "rw-p");
  ASSERT_TRUE(arena.seal());
  EXPECT_EQ(permissions_at(first), "r-xp");
  EXPECT_EQ(CodeArena::noted(first), 7u);
#if defined(__x86_64__)
  reinterpret_cast<void (*)()>(const_cast<std::uint8_t*>(first))();  // it runs
#endif
  // Adding more opens the page again, the code already there included, until sealed.
  const std::uint8_t* second = arena.add(ret, 8);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(permissions_at(first), "rw-p");
  ASSERT_TRUE(arena.seal());
  EXPECT_EQ(permissions_at(second), "r-xp");
  EXPECT_EQ(CodeArena::noted(first), 7u);
  EXPECT_EQ(CodeArena::noted(second), 8u);
}

}  // namespace
}  // namespace velmor::cpu
