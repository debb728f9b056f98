// SYS_HEAPINFO's rule: the heap from the image's end of data to the stack limit, the stack
// from the initial SP; the symbols the runtimes define, with the board's SRAM as the fallback.
#include "core/semihosting_heap.hpp"

#include <gtest/gtest.h>

namespace velmor {
namespace {

SymbolTable table(std::initializer_list<std::pair<const char*, std::uint32_t>> symbols) {
  SymbolTable t;
  for (const auto& [name, address] : symbols) t.add({name, address, 0, false});
  return t;
}

void expect(const HeapInfo& h, std::uint32_t heap_base, std::uint32_t heap_limit,
            std::uint32_t stack_base, std::uint32_t stack_limit) {
  EXPECT_EQ(h.heap_base, heap_base);
  EXPECT_EQ(h.heap_limit, heap_limit);
  EXPECT_EQ(h.stack_base, stack_base);
  EXPECT_EQ(h.stack_limit, stack_limit);
}

TEST(HeapInfo, NewlibOnTheBoardsLinkerScript) {
  // tests/targets/runtimes/velmor-rdimon.ld: end, __StackLimit 2 KB below the top.
  const auto t =
      table({{"end", 0x20000520}, {"__end__", 0x20000520}, {"__StackLimit", 0x20001800}});
  expect(heap_info(t, 0x20002000), 0x20000520, 0x20001800, 0x20002000, 0x20001800);
}

TEST(HeapInfo, PicolibcsLinkerScript) {
  const auto t = table({{"__heap_start", 0x20000800},
                        {"end", 0x20000800},
                        {"__heap_end", 0x20001800},
                        {"__stack", 0x20002000}});
  expect(heap_info(t, 0x20002000), 0x20000800, 0x20001800, 0x20002000, 0x20001800);
}

TEST(HeapInfo, WithoutAStackLimitTheHeapAndTheStackShareWhatIsBetween) {
  const auto t = table({{"_end", 0x20000100}});
  expect(heap_info(t, 0x20001F00), 0x20000100, 0x20001F00, 0x20001F00, 0x20000100);
}

TEST(HeapInfo, WithoutSymbolsTheSectionsAndThenTheSramDecide) {
  SymbolTable t;
  t.add_section({".data", 0x20000000, 0x40});
  t.add_section({".bss", 0x20000040, 0x100});
  t.add_section({".text", 0x00000000, 0x4000});
  expect(heap_info(t, std::nullopt), 0x20000140, 0x20002000, 0x20002000, 0x20000140);
  // An initial SP outside SRAM is not taken.
  expect(heap_info(SymbolTable{}, 0x00001000), 0x20000000, 0x20002000, 0x20002000, 0x20000000);
}

TEST(HeapInfo, SymbolsOutsideTheirPlaceAreNotTaken) {
  // An `end` in flash (an image with no data), a stack limit above the initial SP.
  const auto t = table({{"end", 0x00004000}, {"__StackLimit", 0x20003000}});
  expect(heap_info(t, 0x20002000), 0x20000000, 0x20002000, 0x20002000, 0x20000000);
}

}  // namespace
}  // namespace velmor
