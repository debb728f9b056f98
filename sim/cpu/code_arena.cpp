/*
 * Backs both views of the arena with one anonymous memory file, so bytes copied in through the
 * writable view appear at the same offset in the executable one. Each add() places a note and its
 * code after the last.
 */
#include "cpu/code_arena.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace velmor::cpu {

CodeArena::CodeArena() {
  const int fd = memfd_create("velmor-host-code", MFD_CLOEXEC);
  if (fd < 0) return;
  void* writing = MAP_FAILED;
  void* code = MAP_FAILED;
  if (ftruncate(fd, kBytes) == 0) {
    writing = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, fd, 0);
    code = mmap(nullptr, kBytes, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_NORESERVE, fd, 0);
  }
  close(fd);  // the mappings keep the memory
  // Both views or neither: after a failure code_ stays null, which makes add() return null and the
  // destructor do nothing.
  if (writing == MAP_FAILED || code == MAP_FAILED) {
    if (writing != MAP_FAILED) munmap(writing, kBytes);
    if (code != MAP_FAILED) munmap(code, kBytes);
    return;
  }
  writing_ = static_cast<std::uint8_t*>(writing);
  code_ = static_cast<std::uint8_t*>(code);
}

CodeArena::~CodeArena() {
  if (!code_) return;
  munmap(writing_, kBytes);
  munmap(code_, kBytes);
}

const std::uint8_t* CodeArena::add(std::span<const std::uint8_t> code, std::uintptr_t note) {
  constexpr std::size_t kAlign = 16;  // where the host's fetch likes a jump target
  // Leaves room for the note, then rounds up: with used_ 20 and an 8-byte note, 43 rounds down to
  // 32 and the note fills 24 to 31.
  const std::size_t start = (used_ + sizeof note + kAlign - 1) & ~(kAlign - 1);
  if (!code_ || start + code.size() > kBytes) return nullptr;
  std::memcpy(writing_ + start - sizeof note, &note, sizeof note);
  std::memcpy(writing_ + start, code.data(), code.size());
  used_ = start + code.size();
  return code_ + start;
}

// `code` must be a pointer add() returned, as the bytes before it are read unchecked.
std::uintptr_t CodeArena::noted(const std::uint8_t* code) {
  std::uintptr_t note;
  std::memcpy(&note, code - sizeof note, sizeof note);
  return note;
}

}  // namespace velmor::cpu
