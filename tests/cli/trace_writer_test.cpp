/*
 * Checks how one bus access becomes a line of text and which peripherals a filter lets through.
 * The formatting test fills a BusAccess by hand, names its pc through a one-symbol table and
 * splits the line into words, so spacing counts only in its second half. The filter test needs no
 * access, just names.
 */
#include "cli/trace_writer.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace velmor::cli {
namespace {

SymbolTable symbols() {
  SymbolTable t;
  t.add({"SendString", 0x100, 0x40, true});
  return t;
}

TEST(Trace, LineShowsTimePcRegisterWidthDirectionAndValue) {
  const SymbolTable table = symbols();
  BusAccess a;
  // At 16 ticks a microsecond the odd 9 ticks are 9/16 = 0.5625, so four decimals hold any tick
  // exactly.
  a.tick = 16 * 1234 + 9;  // 1234.5625 us
  a.pc = 0x112;
  a.address = 0x40005000;
  a.width = 1;
  a.write = true;
  a.value = 0x41;
  a.peripheral = "UART";
  a.reg = "COMTX";
  const std::string line = format_access(a, table);
  std::istringstream words(line);
  std::string time, unit, pc, reg, bits, dir, value;
  words >> time >> unit >> pc >> reg >> bits >> dir >> value;
  EXPECT_EQ(time, "1234.5625");
  EXPECT_EQ(unit, "us");
  EXPECT_EQ(pc, "SendString+0x12");
  EXPECT_EQ(reg, "UART.COMTX");
  EXPECT_EQ(bits, "8");
  EXPECT_EQ(dir, "W");
  EXPECT_EQ(value, "0x41");
  EXPECT_EQ(line.back(), '\n');

  a.width = 2;
  a.write = false;
  a.value = 0xAA00;
  a.peripheral = "GP1";
  a.reg = "GPCON";
  // Searched as one piece, so the padding between columns counts too; width 2 shows as 16 bits.
  EXPECT_NE(format_access(a, table).find("GP1.GPCON          16  R  0xAA00"), std::string::npos)
      << format_access(a, table);
}

TEST(Trace, FilterTakesInstancesOrBlockTypesAndRefusesOthers) {
  const TraceFilter by_instance({"UART", "SPI0"});
  EXPECT_TRUE(by_instance.keeps("UART"));
  EXPECT_TRUE(by_instance.keeps("SPI0"));
  EXPECT_FALSE(by_instance.keeps("SPI1"));
  EXPECT_FALSE(by_instance.keeps("GP1"));

  const TraceFilter by_type({"gpio"});  // names in any case
  EXPECT_TRUE(by_type.keeps("GP0"));
  EXPECT_TRUE(by_type.keeps("GP2"));
  EXPECT_FALSE(by_type.keeps("UART"));
  EXPECT_TRUE(TraceFilter({"uart"}).keeps("UART"));
  EXPECT_TRUE(TraceFilter({"Nvic"}).keeps("NVIC"));

  EXPECT_TRUE(TraceFilter().keeps("WDT"));
  // One unknown name refuses the whole list, though UART beside it is valid.
  EXPECT_THROW(TraceFilter({"UART", "SPI9"}), std::invalid_argument);
}

}  // namespace
}  // namespace velmor::cli
