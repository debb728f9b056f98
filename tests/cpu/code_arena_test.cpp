// The arena of translated host code: its pages are mapped twice, writable in one view and
// executable in the other, never both in one.
#include "cpu/code_arena.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace velmor::cpu {
namespace {

struct Mapping {
  unsigned long begin = 0, end = 0;
  std::string permissions;  // as /proc/self/maps gives them: "r-xs"
  std::string name;
};

std::vector<Mapping> mappings() {
  std::vector<Mapping> all;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    Mapping m;
    char permissions[5] = {};
    int name_at = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &m.begin, &m.end, permissions,
                    &name_at) < 3) {
      continue;
    }
    m.permissions = permissions;
    m.name = line.substr(static_cast<std::size_t>(name_at));
    all.push_back(m);
  }
  return all;
}

TEST(CodeArena, CodeRunsFromAViewThatCannotBeWrittenAndNoViewIsBoth) {
  CodeArena arena;
  ASSERT_TRUE(arena.usable());
  const std::uint8_t ret[] = {0xC3};
  const std::uint8_t* first = arena.add(ret, 7);
  const std::uint8_t* second = arena.add(ret, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CodeArena::noted(first), 7u);
  EXPECT_EQ(CodeArena::noted(second), 8u);
  unsigned views = 0;
  for (const Mapping& m : mappings()) {
    if (m.name.find("velmor-host-code") == std::string::npos) continue;
    ++views;
    EXPECT_FALSE(m.permissions[1] == 'w' && m.permissions[2] == 'x') << m.permissions;
    const auto at = reinterpret_cast<unsigned long>(first);
    if (at >= m.begin && at < m.end) {
      EXPECT_EQ(m.permissions, "r-xs");
    }
  }
  EXPECT_EQ(views, 2u);
#if defined(__x86_64__)
  reinterpret_cast<void (*)()>(const_cast<std::uint8_t*>(second))();  // it runs
#endif
}

}  // namespace
}  // namespace velmor::cpu
