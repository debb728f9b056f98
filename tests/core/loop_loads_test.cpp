// The addresses a wait loop polls, from its code and the registers it leaves alone.
#include "core/loop_loads.hpp"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#include "case_name.hpp"

namespace velmor {
namespace {

constexpr std::uint32_t kHead = 0x100;

struct LoopCase {
  const char* what;
  std::vector<std::uint16_t> code;  // from kHead; the loop's closing branch, then a literal pool
  std::uint32_t tail;
  std::vector<PolledLoad> loads;
  friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }
};

class LoopLoads : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopLoads, AreWorkedOutFromTheUnchangedRegisters) {
  const LoopCase& c = GetParam();
  std::map<std::uint32_t, std::uint16_t> memory;
  for (std::size_t n = 0; n < c.code.size(); ++n) memory[kHead + 2 * n] = c.code[n];
  auto fetch = [&](std::uint32_t a) -> std::optional<std::uint16_t> {
    auto it = memory.find(a);
    if (it == memory.end()) return std::nullopt;
    return it->second;
  };
  auto reg = [](int n) { return n == 5 ? 0x20000000u : 0xBAD00000u + n; };

  // From anywhere inside the body, the loop is found and its loads read the same addresses.
  for (std::uint32_t pc = kHead; pc <= c.tail; pc += 2) {
    const auto loop = loop_around(pc, fetch);
    ASSERT_TRUE(loop) << c.what << " from " << pc;
    EXPECT_EQ(*loop, std::pair(kHead, c.tail)) << c.what;
  }
  const auto loads = polled_loads(kHead, c.tail, fetch, reg);
  ASSERT_EQ(loads.size(), c.loads.size()) << c.what;
  for (std::size_t n = 0; n < loads.size(); ++n) {
    EXPECT_EQ(loads[n].pc, c.loads[n].pc) << c.what;
    EXPECT_EQ(loads[n].address, c.loads[n].address) << c.what;
    EXPECT_EQ(loads[n].width, c.loads[n].width) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopLoads,
    ::testing::Values(
        // ldrb r3, [r5]; cmp r3, #0; beq head: the firmware's wait for ucTxBufferEmpty.
        LoopCase{"byte flag", {0x782B, 0x2B00, 0xD0FC}, kHead + 4, {{kHead, 0x20000000, 1}}},
        // ldr r2, [pc, #4]; ldrh r3, [r2, #2]; cmp r3, #0; beq head; .word 0x40005014
        LoopCase{"base from the literal pool",
                 {0x4A01, 0x8853, 0x2B00, 0xD0FB, 0x5014, 0x4000},
                 kHead + 6,
                 {{kHead + 2, 0x40005016, 2}}},
        // ldr.w r3, [r5, #0x14]; cmp r3, #0; beq head
        LoopCase{
            "wide load", {0xF8D5, 0x3014, 0x2B00, 0xD0FB}, kHead + 6, {{kHead, 0x20000014, 4}}},
        // ldr r3, [r3]; cmp r3, #0; bne head: the base changes each round, so nothing is known.
        LoopCase{"pointer chase", {0x681B, 0x2B00, 0xD1FC}, kHead + 4, {}}),
    [](const auto& info) { return test::case_name(info.param.what); });

TEST(LoopAround, StraightLineCodeIsNoLoop) {
  // movs r0, #1; movs r1, #2; bx lr
  std::map<std::uint32_t, std::uint16_t> memory = {
      {kHead, 0x2001}, {kHead + 2, 0x2102}, {kHead + 4, 0x4770}};
  auto fetch = [&](std::uint32_t a) -> std::optional<std::uint16_t> {
    auto it = memory.find(a);
    if (it == memory.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_FALSE(loop_around(kHead, fetch));
}

}  // namespace
}  // namespace velmor
