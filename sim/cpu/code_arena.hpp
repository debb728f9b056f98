// Memory for translated host code: one mapping, readable, writable and executable, reserved
// whole at the start and filled from the front. Pages cost memory only once code is written
// into them. Nothing is freed one piece at a time; reset() empties it all at once, when no
// translated code can be running.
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
  // Where `code` now lies, or null when the arena is full. The `note` is kept just before it
  // (noted()).
  const std::uint8_t* add(std::span<const std::uint8_t> code, std::uintptr_t note);
  static std::uintptr_t noted(const std::uint8_t* code);
  void reset() { used_ = 0; }
  bool holds(const void* p) const {
    const auto* byte = static_cast<const std::uint8_t*>(p);
    return base_ && byte >= base_ && byte < base_ + kBytes;
  }

 private:
  std::uint8_t* base_ = nullptr;
  std::size_t used_ = 0;
};

}  // namespace velmor::cpu
