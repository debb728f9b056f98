// Which loop bodies the idle fast-forward may skip: only loads, compares and branches.
#include "core/wait_loop.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmor {
namespace {

struct LoopCase {
  const char* name;
  std::vector<std::uint16_t> body;  // halfwords from the head; the last instruction branches back
  bool idle;
};

void PrintTo(const LoopCase& c, std::ostream* out) {
  *out << c.name;
}

class WaitLoopDecode : public ::testing::TestWithParam<LoopCase> {};

TEST_P(WaitLoopDecode, OnlyLoadsComparesAndBranchesMayWait) {
  const auto& c = GetParam();
  constexpr std::uint32_t kHead = 0x100;
  auto fetch = [&](std::uint32_t at) -> std::optional<std::uint16_t> {
    const std::size_t n = (at - kHead) / 2;
    if (at < kHead || n >= c.body.size()) return std::nullopt;
    return c.body[n];
  };
  const std::uint32_t tail = kHead + 2 * static_cast<std::uint32_t>(c.body.size() - 1);
  EXPECT_EQ(decode_wait_loop(kHead, tail, fetch).has_value(), c.idle);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, WaitLoopDecode,
    ::testing::Values(
        // ldr r3, [r0]; cmp r3, #0; beq head
        LoopCase{"LoadCompareBranch", {0x6803, 0x2B00, 0xD0FC}, true},
        // str r3, [r0]; b head
        LoopCase{"Store", {0x6003, 0xE7FD}, false},
        // msr primask, r1 (F381 8810); ldr r3, [r0]; b head: an MSR is no conditional branch
        LoopCase{"MsrPrimask", {0xF381, 0x8810, 0x6803, 0xE7FB}, false},
        // msr basepri, r1 (F381 8811); b head
        LoopCase{"MsrBasepri", {0xF381, 0x8811, 0xE7FC}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor
