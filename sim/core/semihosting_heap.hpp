// What SYS_HEAPINFO tells a program about its memory: where its heap and its stack lie.
//
// The rule, from the image's symbols with the board's SRAM as the fallback:
// - heap base: the image's end of data, the first of __heap_start (picolibc), __HeapBase
//   (CMSIS), __end__, _end and end (GNU ld, newlib) that lies in SRAM; else the end of the
//   highest section in SRAM; else the start of SRAM;
// - stack base: the initial stack pointer, the first word of the vector table, when it lies in
//   SRAM (or just past its end); else the end of SRAM;
// - stack limit: the first of __StackLimit (CMSIS), __stack_limit and __heap_end (picolibc,
//   whose heap ends where its stack begins) between the heap base and the stack base;
// - heap limit: the stack limit. Without a stack-limit symbol the heap and the stack share
//   what lies between the heap base and the stack base, growing toward each other: the heap
//   limit is then the stack base and the stack limit the heap base.
#pragma once
#include <cstdint>
#include <optional>

#include "core/symbols.hpp"

namespace velmor {

struct HeapInfo {
  std::uint32_t heap_base = 0;
  std::uint32_t heap_limit = 0;
  std::uint32_t stack_base = 0;  // the top: the stack grows down from here
  std::uint32_t stack_limit = 0;
};

// `initial_sp`: the first word of the image's vector table, if it has one.
HeapInfo heap_info(const SymbolTable& symbols, std::optional<std::uint32_t> initial_sp);

}  // namespace velmor
