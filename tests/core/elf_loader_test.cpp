// Broken firmware files are refused with one line that names the file and the reason.
#include "core/elf_loader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "core/machine.hpp"
#include "probe_fixture.hpp"

namespace velmor::testing {
namespace {

using Bytes = std::vector<char>;

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Going through memcpy avoids a misaligned read, and the host's byte order has to match the
// little-endian file. Bounds are not checked.
std::uint32_t u32(const Bytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  std::memcpy(&b[at], &v, 4);
}

// Offset of the first PT_LOAD program header.
std::size_t first_load(const Bytes& b) {
  // Offsets 28, 42 and 44 hold e_phoff, e_phentsize and e_phnum in a 32-bit ELF header.
  std::uint32_t phoff = u32(b, 28);
  std::uint16_t phentsize, phnum;
  std::memcpy(&phentsize, &b[42], 2);
  std::memcpy(&phnum, &b[44], 2);
  for (std::size_t n = 0; n < phnum; ++n) {
    std::size_t at = phoff + n * phentsize;
    if (u32(b, at) == 1) return at;
  }
  // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
  // and the table's start returned.
  ADD_FAILURE() << "no PT_LOAD";
  return phoff;
}

struct BrokenCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  const char* reason;
};

class BrokenElfTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenElfTest, IsRefusedWithOneLineNamingFileAndReason) {
  const auto& c = GetParam();
  std::string path = ::testing::TempDir() + "/broken_" + c.name + ".elf";
  Bytes bytes = read_file(kProbeElf);
  // A probe file that cannot be opened reads as an empty vector, and the edits index fixed offsets
  // unchecked, so the test must stop here.
  ASSERT_GT(bytes.size(), 1000u);
  c.damage(bytes);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before load_elf opens it.
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Machine machine;
  try {
    machine.load_elf(path);
    FAIL() << "accepted";
  } catch (const ElfError& e) {
    std::string what = e.what();
    ASSERT_EQ(what.rfind(path + ": ", 0), 0u) << what;
    // The search starts after the path because the path contains the case name:
    // broken_truncated_header.elf would satisfy the reason "truncated" by itself.
    EXPECT_NE(what.find(c.reason, path.size()), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
}

// Forty bytes end inside the 52-byte ELF32 header, and the second case cuts the file 16 bytes into
// the first segment's data. Byte 4 is the file class, byte 5 the byte order and byte 18 the low
// byte of the machine number, where 62 means x86-64.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenElfTest,
    ::testing::Values(BrokenCase{"truncated_header", [](Bytes& b) { b.resize(40); }, "truncated"},
                      BrokenCase{"truncated_segment",
                                 [](Bytes& b) { b.resize(u32(b, first_load(b) + 4) + 16); },
                                 "truncated"},
                      BrokenCase{"wrong_machine", [](Bytes& b) { b[18] = 62; }, "not ARM"},
                      BrokenCase{"elf64", [](Bytes& b) { b[4] = 2; }, "64-bit"},
                      BrokenCase{"big_endian", [](Bytes& b) { b[5] = 2; }, "big-endian"},
                      BrokenCase{"not_elf", [](Bytes& b) { b.assign(64, 'x'); }, "not an ELF file"},
                      BrokenCase{"segment_outside_map",
                                 [](Bytes& b) {
                                   std::size_t ph = first_load(b);
                                   put_u32(b, ph + 8, 0x30000000);   // p_vaddr
                                   put_u32(b, ph + 12, 0x30000000);  // p_paddr
                                 },
                                 "outside flash and SRAM"},
                      BrokenCase{"file_part_larger_than_memory",
                                 [](Bytes& b) {
                                   std::size_t ph = first_load(b);
                                   put_u32(b, ph + 16, 0x10000);  // p_filesz
                                   put_u32(b, ph + 20, 4);        // p_memsz
                                   // The file grows by the 0x10000 bytes that p_filesz now claims,
                                   // so the segment's data still fits in it and truncation is not
                                   // a second reason for refusal.
                                   b.resize(b.size() + 0x10000);
                                 },
                                 "file part larger than its memory size"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElfLoader, MissingFileIsRefusedByName) {
  Machine machine;
  try {
    machine.load_elf("/nonexistent/firmware.elf");
    FAIL();
  } catch (const ElfError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/firmware.elf: No such file or directory");
  }
}

TEST(ElfLoader, KeepsSymbolsAndFindsCxxNamesWithoutParameters) {
  SymbolTable table;
  table.add({"DioCfgPin(QEL_GPIO_TypeDef*, int, int)", 0x100, 8, true});
  table.add({"DioCfg", 0x200, 8, true});
  table.add({"Default_Handler", 0x300, 2, true});
  table.add({"WakeUp_Int_Handler", 0x300, 2, true, true});
  // A lookup without parameters has to match the whole name: DioCfg must not return DioCfgPin, and
  // the partial DioCfgP finds nothing.
  EXPECT_EQ(table.find("DioCfgPin")->address, 0x100u);
  EXPECT_EQ(table.find("DioCfg")->address, 0x200u);
  EXPECT_FALSE(table.find("DioCfgP"));
  EXPECT_EQ(table.containing(0x300)->name, "Default_Handler") << "strong name over weak alias";
  EXPECT_EQ(table.describe(0x104), "DioCfgPin(QEL_GPIO_TypeDef*, int, int)+0x4");
  EXPECT_EQ(table.describe(0x1000), "0x00001000");
}

}  // namespace
}  // namespace velmor::testing

namespace velmor::testing {
namespace {

TEST(ElfLoader, ASecondImageReplacesTheCodeOfTheFirst) {
  Machine machine;
  machine.load_elf(kProbeElf);
  machine.reset();
  std::uint32_t compute = machine.symbols().find("compute")->address;
  // Running compute before the second load matters: if the machine kept anything from executing
  // the old code, the last check would see 63 again.
  EXPECT_EQ(call_function(machine, "compute", {1}).r0, 63u);
  // The same image with compute's first instruction changed to movs r1, #5.
  Bytes bytes = read_file(kProbeElf);
  std::size_t ph = first_load(bytes);
  // The file position is the segment's p_offset plus the distance of compute from its p_paddr,
  // which requires compute to lie in this first segment.
  std::size_t at = u32(bytes, ph + 4) + (compute - u32(bytes, ph + 12));
  // Thumb movs keeps its 8-bit immediate in the low byte, which comes first in memory, so this
  // changes the constant and not the register.
  bytes[at] = 0x05;
  std::string path = ::testing::TempDir() + "/patched_probe.elf";
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  machine.load_elf(path);
  machine.reset();
  EXPECT_EQ(call_function(machine, "compute", {1}).r0, 18u);
}

}  // namespace
}  // namespace velmor::testing
