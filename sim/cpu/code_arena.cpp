#include "cpu/code_arena.hpp"

#include <sys/mman.h>

#include <cstring>

namespace velmor::cpu {

CodeArena::CodeArena() {
  void* mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped != MAP_FAILED) base_ = static_cast<std::uint8_t*>(mapped);
}

CodeArena::~CodeArena() {
  if (base_) munmap(base_, kBytes);
}

const std::uint8_t* CodeArena::add(std::span<const std::uint8_t> code, std::uintptr_t note) {
  constexpr std::size_t kAlign = 16;  // where the host's fetch likes a jump target
  const std::size_t start = (used_ + sizeof note + kAlign - 1) & ~(kAlign - 1);
  if (!base_ || start + code.size() > kBytes) return nullptr;
  std::memcpy(base_ + start - sizeof note, &note, sizeof note);
  std::memcpy(base_ + start, code.data(), code.size());
  used_ = start + code.size();
  return base_ + start;
}

std::uintptr_t CodeArena::noted(const std::uint8_t* code) {
  std::uintptr_t note;
  std::memcpy(&note, code - sizeof note, sizeof note);
  return note;
}

}  // namespace velmor::cpu
