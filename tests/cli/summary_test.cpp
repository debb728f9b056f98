#include "cli/summary.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/elf_loader.hpp"

namespace velmor::cli {
namespace {

TEST(StackHighWater, CountsFromTheLowestWordEverWritten) {
  std::vector<std::uint8_t> stack(1024, 0);
  EXPECT_EQ(stack_high_water(stack), 0u);
  stack[1023] = 1;  // the word just below the initial stack pointer
  EXPECT_EQ(stack_high_water(stack), 4u);
  stack[1024 - 184 + 2] = 0x80;  // one byte of a word 184 bytes down
  EXPECT_EQ(stack_high_water(stack), 184u);
  stack[0] = 1;
  EXPECT_EQ(stack_high_water(stack), 1024u);
}

SymbolTable symbols_of(const std::string& elf) {
  const MemoryRegion memory[] = {{0x00000000, 0x20000}, {0x20000000, 0x2000}};
  return read_elf(elf, memory).symbols;
}

// The stack comes from the image, not from the shipped firmware's layout.
TEST(StackExtent, FromTheStackSectionUpToTheInitialStackPointer) {
  const auto shipped = stack_extent(symbols_of(VELMOR_FIRMWARE_DIR "/Korlithtest.elf"));
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->bottom, 0x20000050u);
  EXPECT_EQ(shipped->top, 0x20000450u);

  SymbolTable other;
  other.add_section({".stack", 0x20000100, 0x800});
  other.add({"__initial_sp", 0x20000900, 0, false});
  const auto extent = stack_extent(other);
  ASSERT_TRUE(extent);
  EXPECT_EQ(extent->bottom, 0x20000100u);
  EXPECT_EQ(extent->top, 0x20000900u);

  // A program with neither (the core probe keeps its stack by hand) has no stack to measure.
  EXPECT_FALSE(stack_extent(symbols_of(VELMOR_TARGETS_DIR "/core_probe.elf")));
}

// Scripts read the summary as "name: value" lines with the value's number first.
std::map<std::string, std::string> parse(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << line;
    fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

TEST(Summary, GivesEveryFigureAsANameValueLine) {
  RunSummary s;
  s.lines = 5;
  s.bytes_sent = 95;
  s.simulated = 16'000'000 / 10;  // 100 ms
  s.host_seconds = 0.01;
  s.instructions = 123;
  s.conversions = 6;
  s.idle = 16'000'000 / 40;  // a quarter of the time
  s.stack_high_water = 184;
  s.stopped_by = "lines";
  const auto f = parse(format_summary(s));
  EXPECT_EQ(f.at("lines"), "5");
  EXPECT_EQ(f.at("bytes-sent"), "95");
  EXPECT_EQ(f.at("simulated-time"), "0.100000000 s");
  EXPECT_EQ(f.at("simulated-ticks"), "1600000");
  EXPECT_EQ(f.at("real-time-factor"), "10.00");
  EXPECT_EQ(f.at("instructions"), "123");
  EXPECT_EQ(f.at("conversions"), "6");
  EXPECT_EQ(f.at("timing-violations"), "0");
  EXPECT_EQ(f.at("cpu-busy"), "0.7500");
  EXPECT_EQ(f.at("stack-high-water"), "184 bytes");
  EXPECT_EQ(f.at("faults"), "0");
  EXPECT_EQ(f.at("guest-errors"), "0");
  EXPECT_EQ(f.at("stopped-by"), "lines");
  EXPECT_TRUE(f.contains("host-time"));

  s.fault = "HardFault_Handler: bus error";
  EXPECT_EQ(parse(format_summary(s)).at("faults"), "HardFault_Handler: bus error");
  s.guest_errors = 3;
  EXPECT_EQ(parse(format_summary(s)).at("guest-errors"), "3");
}

}  // namespace
}  // namespace velmor::cli
