// The line table and the conditional instructions read from the counted program, with no run.
#include <gtest/gtest.h>

#include <set>

#include "cli/process.hpp"
#include "core/machine.hpp"
#include "profile/conditional_sites.hpp"
#include "profile/counted_program.hpp"
#include "profile/debug_info.hpp"

namespace velmor::test {
namespace {

TEST(LineTable, FindsEveryConditionOfTheCountedProgramAndNothingInItsLiteralPools) {
  const auto info = profile::DebugInfo::read(kCountedElf);
  ASSERT_TRUE(info.has_lines());
  Machine machine;
  machine.load_elf(kCountedElf);
  const auto sites = profile::find_conditional_sites(info, [&](std::uint32_t at) {
    std::uint16_t halfword = 0;
    return machine.read_memory(at, &halfword, 2) ? std::optional(halfword) : std::nullopt;
  });
  std::multiset<unsigned> lines;
  for (const auto& site : sites) lines.insert(site.where.line);
  // The IT's MOVHI, the loop's test, the if, the wait loop's branch: one each.
  EXPECT_EQ(lines, (std::multiset<unsigned>{counted_line("clamp"), counted_line("loop"),
                                            counted_line("every-fourth"), counted_line("wait")}));
}

TEST(LineTable, CoverageOfAnImageWithoutLinesIsOneLineAndExitTwo) {
  const std::string image = VELMOR_TARGETS_DIR "/core_probe.elf";
  ASSERT_FALSE(profile::DebugInfo::read(image).has_lines());
  Child child({image, "--serial", "none", "--duration", "1ms", "--coverage", "/dev/null"});
  const Finished f = child.finish();
  EXPECT_EQ(f.exit_code, 2);
  EXPECT_EQ(f.err, "velmor-sim: --coverage: " + image +
                       " has no line information (no .debug_line); build it with -g\n");
}

}  // namespace
}  // namespace velmor::test
