#include "cpu/code_arena.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace velmor::cpu {

namespace {

std::size_t page_size() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

CodeArena::CodeArena() {
  void* mapped = mmap(nullptr, kBytes, PROT_READ | PROT_EXEC,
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
  // Open the pages written (and those between them and the ones already open) for writing.
  const std::size_t page = page_size();
  const std::size_t first = (start - sizeof note) & ~(page - 1);
  const std::size_t end = std::min(kBytes, (start + code.size() + page - 1) & ~(page - 1));
  const std::size_t open_first = open_begin_ == open_end_ ? first : std::min(first, open_begin_);
  const std::size_t open_last = std::max(end, open_end_);
  if (open_first < open_begin_ || open_last > open_end_ || open_begin_ == open_end_) {
    if (mprotect(base_ + open_first, open_last - open_first, PROT_READ | PROT_WRITE) != 0) {
      return nullptr;
    }
    open_begin_ = open_first;
    open_end_ = open_last;
  }
  std::memcpy(base_ + start - sizeof note, &note, sizeof note);
  std::memcpy(base_ + start, code.data(), code.size());
  used_ = start + code.size();
  return base_ + start;
}

bool CodeArena::seal() {
  if (open_begin_ == open_end_) return true;
  const bool sealed =
      mprotect(base_ + open_begin_, open_end_ - open_begin_, PROT_READ | PROT_EXEC) == 0;
  open_begin_ = open_end_ = 0;
  return sealed;
}

std::uintptr_t CodeArena::noted(const std::uint8_t* code) {
  std::uintptr_t note;
  std::memcpy(&note, code - sizeof note, sizeof note);
  return note;
}

}  // namespace velmor::cpu
