// The RAM layout as the linker made it: the firmware's globals at their fixed addresses, the
// stack above them, and nothing else in RAM.
#include <gtest/gtest.h>

#include <algorithm>

#include "system/elf_image.hpp"
#include "system/firmware_images.hpp"

namespace velmor::systest {
namespace {

struct PlacedGlobal {
  const char* name;
  std::uint32_t address;
  std::uint32_t size;
  const char* section;
};

// The five one-byte globals end at 0x20000004, and Data, a word, needs an address divisible by 4,
// so three bytes of padding precede it. Data ends at 0x2000000C, which makes .data 12 bytes long
// and is where szData starts.
constexpr PlacedGlobal kGlobals[] = {
    {"ucTxBufferEmpty", 0x20000000, 1, ".data"},
    {"nLen", 0x20000001, 1, ".data"},
    {"i", 0x20000002, 1, ".data"},
    {"ucWaitForUart", 0x20000003, 1, ".data"},
    {"bSendResultToUART", 0x20000004, 1, ".data"},
    {"Data", 0x20000008, 4, ".data"},
    {"szData", 0x2000000C, 64, ".bss"},
};

struct RamSection {
  const char* name;
  std::uint32_t address;
  std::uint32_t size;
};

// Everything that occupies RAM: 12 bytes of initialised data, 64 zero-initialised, the stack.
constexpr RamSection kRamSections[] = {
    {".data", 0x20000000, 12},
    {".bss", 0x2000000C, 64},
    {".stack", 0x20000050, 1024},
};

constexpr std::uint32_t kRamBase = 0x20000000;
// Exclusive end: the range covers 0x2000 bytes, or 8 KiB.
constexpr std::uint32_t kRamEnd = 0x20002000;

class RamLayout : public testing::TestWithParam<std::string> {
 protected:
  // Read anew for every test and image; a file that cannot be read throws here and fails the test.
  ElfImage elf{GetParam()};
};

TEST_P(RamLayout, EveryGlobalSitsAtItsAddressWithItsSize) {
  for (const auto& g : kGlobals) {
    SCOPED_TRACE(g.name);
    const auto s = elf.symbol(g.name);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->value, g.address);
    EXPECT_EQ(s->size, g.size);
    EXPECT_EQ(s->section, g.section);
  }
}

TEST_P(RamLayout, NothingButTheGlobalsAndTheStackOccupiesRam) {
  std::vector<std::string> in_ram;
  for (const auto& s : elf.sections()) {
    if (s.allocated && s.size > 0 && s.address >= kRamBase && s.address < kRamEnd) {
      in_ram.push_back(s.name);
    }
  }
  // The equal count rules out an additional section, and the loop below then finds each expected
  // one by name. Empty sections were left out above because they take no space.
  ASSERT_EQ(in_ram.size(), std::size(kRamSections)) << testing::PrintToString(in_ram);
  for (const auto& expected : kRamSections) {
    SCOPED_TRACE(expected.name);
    const auto s = elf.section(expected.name);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->address, expected.address);
    EXPECT_EQ(s->size, expected.size);
  }
  for (const auto& s : elf.symbols()) {
    // Section sizes alone would miss an extra one-byte object in the padding before Data, as .data
    // would still be 12 bytes long. Symbols of other types are not held against the table.
    if (s.object && s.value >= kRamBase && s.value < kRamEnd) {
      const bool known = std::any_of(std::begin(kGlobals), std::end(kGlobals),
                                     [&](const PlacedGlobal& g) { return s.name == g.name; });
      EXPECT_TRUE(known) << s.name << " lives in RAM at 0x" << std::hex << s.value;
    }
  }
}

TEST_P(RamLayout, StackTopIsTheInitialStackPointer) {
  const auto top = elf.symbol("__initial_sp");
  ASSERT_TRUE(top.has_value());
  // The stack grows downwards, so it starts just past the end of .stack: 0x20000050 + 1024 =
  // 0x20000450.
  EXPECT_EQ(top->value, 0x20000450u);
  const auto stack = elf.symbol("STACK");
  ASSERT_TRUE(stack.has_value());
  EXPECT_EQ(stack->value, 0x20000050u);
}

TEST_P(RamLayout, InitialValuesAreZeroesInFlashAfterTheCode) {
  const auto data = elf.section(".data");
  const auto text = elf.section(".text");
  // The section address of .data is its place in RAM, so the place of its initial values in flash
  // has to come from this symbol.
  const auto load = elf.symbol("__data_load__");
  ASSERT_TRUE(data && text && load);
  EXPECT_GE(load->value, text->address + text->size);
  EXPECT_LT(load->value + data->size, 128u * 1024u);
  // The 12 bytes include the padding, which must be zero as well.
  ASSERT_EQ(data->bytes.size(), 12u);
  for (const auto byte : data->bytes) EXPECT_EQ(byte, 0);
}

INSTANTIATE_TEST_SUITE_P(Images, RamLayout, testing::Values(shipped_image(), full_image()),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the image path itself cannot serve as one.
                           return info.param == shipped_image() ? std::string("Shipped")
                                                                : std::string("Full");
                         });

}  // namespace
}  // namespace velmor::systest
