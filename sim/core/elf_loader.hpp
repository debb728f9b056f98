// Reads a firmware ELF: the bytes of its loadable segments and its symbol table.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/symbols.hpp"

namespace velmor {

// A refused file. what() is one line: "FILE: reason".
class ElfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MemoryRegion {
  std::uint32_t base;
  std::uint32_t size;
};

struct ElfSegment {
  std::uint32_t address;            // physical (load) address
  std::vector<std::uint8_t> bytes;  // file contents, then zeros up to the memory size
};

struct ElfImage {
  std::vector<ElfSegment> segments;
  SymbolTable symbols;
  std::uint32_t entry = 0;
};

// Accepts only a 32-bit little-endian ARM executable whose segments all lie inside `memory`.
ElfImage read_elf(const std::string& path, std::span<const MemoryRegion> memory);

}  // namespace velmor
