// Halfwords read straight from flash and SRAM: every halfword wholly inside either, nothing
// that reaches past an end.
#include "core/code_memory.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velmor {
namespace {

TEST(CodeMemory, ReadsHalfwordsWhollyInsideFlashOrSram) {
  std::vector<std::uint8_t> flash(16), sram(8);
  for (std::size_t n = 0; n < flash.size(); ++n) flash[n] = static_cast<std::uint8_t>(n);
  for (std::size_t n = 0; n < sram.size(); ++n) sram[n] = static_cast<std::uint8_t>(0x80 + n);
  const CodeMemory memory(flash, 0x1000, sram, 0x2000);
  const struct {
    std::uint32_t address;
    std::optional<std::uint16_t> value;
  } cases[] = {
      {0x1000, 0x0100}, {0x1001, 0x0201},       {0x100E, 0x0F0E},       {0x100F, std::nullopt},
      {0x0FFF, std::nullopt}, {0x2000, 0x8180}, {0x2006, 0x8786},       {0x2007, std::nullopt},
      {0x1FFF, std::nullopt}, {0xFFFFFFFF, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(memory.halfword(c.address), c.value) << std::hex << c.address;
  }
}

TEST(CodeMemory, ReadsARunOfHalfwordsOnlyWhenAllOfItIsInOneRegion) {
  std::vector<std::uint8_t> flash(16), sram(8);
  for (std::size_t n = 0; n < flash.size(); ++n) flash[n] = static_cast<std::uint8_t>(n);
  const CodeMemory memory(flash, 0x1000, sram, 0x2000);
  std::uint16_t out[3] = {};
  ASSERT_TRUE(memory.halfwords(0x100A, 3, out));
  EXPECT_EQ(out[0], 0x0B0Au);
  EXPECT_EQ(out[2], 0x0F0Eu);
  EXPECT_FALSE(memory.halfwords(0x100C, 3, out));  // its last halfword is past the end
  EXPECT_FALSE(memory.halfwords(0x0FFE, 2, out));  // its first is before the start
  EXPECT_FALSE(memory.halfwords(0x2006, 2, out));
  EXPECT_EQ(out[0], 0x0B0Au) << "left as it was";
  const std::uint16_t expected[2] = {0x0B0A, 0x0D0C};
  EXPECT_TRUE(memory.holds(0x100A, 2, expected));
  EXPECT_FALSE(memory.holds(0x100C, 2, expected));  // other bytes
  EXPECT_FALSE(memory.holds(0x100E, 2, expected));  // past the end
}

}  // namespace
}  // namespace velmor
