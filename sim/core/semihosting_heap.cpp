/*
 * Works out the four heap and stack bounds from the image's symbols, in an order that matters: the
 * heap base comes first, the stack base must lie above it, and the limit symbol is searched for
 * between the two. Each step has a fallback, so an image without symbols still gets an answer.
 */
#include "core/semihosting_heap.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "core/machine.hpp"

namespace velmor {
namespace {

constexpr std::uint32_t kSramEnd = kSramBase + kSramSize;

// The end itself counts as inside, because a full descending stack starts one past the last byte.
bool in_sram(std::uint32_t address) {
  return address >= kSramBase && address <= kSramEnd;
}

// The first of these symbols that is defined and lies between `low` and `high`.
std::optional<std::uint32_t> first_symbol(const SymbolTable& symbols,
                                          std::initializer_list<std::string_view> names,
                                          std::uint32_t low, std::uint32_t high) {
  // The list order decides, not the address: a later name is used only when those before it are
  // undefined or out of range.
  for (std::string_view name : names) {
    const auto s = symbols.find(name);
    if (s && s->address >= low && s->address <= high) return s->address;
  }
  return std::nullopt;
}

std::uint32_t end_of_data(const SymbolTable& symbols) {
  if (auto at = first_symbol(symbols, {"__heap_start", "__HeapBase", "__end__", "_end", "end"},
                             kSramBase, kSramEnd)) {
    return *at;
  }
  // No symbol: past the last of the image's sections in SRAM.
  std::uint32_t end = kSramBase;
  for (std::string_view name : {".data", ".bss", ".noinit", ".tbss", ".tdata", ".heap"}) {
    const auto section = symbols.find_section(name);
    // A section that starts outside SRAM or runs past its end is passed over and cannot move the
    // heap base.
    if (section && in_sram(section->address) && section->address + section->size <= kSramEnd) {
      end = std::max(end, section->address + section->size);
    }
  }
  return end;
}

}  // namespace

HeapInfo heap_info(const SymbolTable& symbols, std::optional<std::uint32_t> initial_sp) {
  HeapInfo info;
  info.heap_base = end_of_data(symbols);
  info.stack_base =
      initial_sp && in_sram(*initial_sp) && *initial_sp > info.heap_base ? *initial_sp : kSramEnd;
  if (auto limit = first_symbol(symbols, {"__StackLimit", "__stack_limit", "__heap_end"},
                                info.heap_base, info.stack_base)) {
    info.stack_limit = *limit;
    info.heap_limit = *limit;
  } else {
    // With a heap base 0x1000 bytes into SRAM and a stack base 0x8000 bytes in, heap and stack are
    // both given the whole range between them.
    info.stack_limit = info.heap_base;
    info.heap_limit = info.stack_base;
  }
  return info;
}

}  // namespace velmor
