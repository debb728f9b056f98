// Memory for translated host code: one mapping reserved whole at the start and filled from the
// front; pages cost memory only once code is written into them. A page is never writable and
// executable at once: add() opens the pages it writes for writing, and seal() makes every
// open page executable again, before any of that code runs. Nothing is freed one piece at a
// time; reset() empties it all at once, when no translated code can be running.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmor::cpu {

class CodeArena {
 public:
  static constexpr std::size_t kBytes = 32u << 20;

  CodeArena();
  ~CodeArena();
  CodeArena(const CodeArena&) = delete;
  CodeArena& operator=(const CodeArena&) = delete;

  // Whether the host gave the mapping (else nothing is ever translated).
  bool usable() const { return base_ != nullptr; }
  // Where `code` now lies, or null when the arena is full (or the host refused to open its
  // pages). The `note` is kept just before it (noted()). The code runs only after seal().
  const std::uint8_t* add(std::span<const std::uint8_t> code, std::uintptr_t note);
  // False when the host refused: then none of the code added since the last seal() may run.
  bool seal();
  static std::uintptr_t noted(const std::uint8_t* code);
  void reset() {
    seal();
    used_ = 0;
  }
  bool holds(const void* p) const {
    const auto* byte = static_cast<const std::uint8_t*>(p);
    return base_ && byte >= base_ && byte < base_ + kBytes;
  }

 private:
  std::uint8_t* base_ = nullptr;
  std::size_t used_ = 0;
  std::size_t open_begin_ = 0, open_end_ = 0;  // the pages open for writing, none when equal
};

}  // namespace velmor::cpu
