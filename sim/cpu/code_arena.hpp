// Memory for translated host code: one region reserved whole at the start and filled from the
// front; pages cost memory only once code is written into them. No page is writable and
// executable at once: the region is mapped twice, a view to write the code through and a view
// that runs it, so that adding code needs no change of protection (and no system call). Nothing
// is freed one piece at a time; reset() empties it all at once, when no translated code can be
// running.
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

  // Whether the host gave the mappings (else nothing is ever translated).
  bool usable() const { return code_ != nullptr; }
  // Where `code` now lies in the view that runs it, or null when the arena is full. The `note`
  // is kept just before it (noted()).
  const std::uint8_t* add(std::span<const std::uint8_t> code, std::uintptr_t note);
  static std::uintptr_t noted(const std::uint8_t* code);
  void reset() { used_ = 0; }
  bool holds(const void* p) const {
    const auto* byte = static_cast<const std::uint8_t*>(p);
    return code_ && byte >= code_ && byte < code_ + kBytes;
  }

 private:
  std::uint8_t* code_ = nullptr;     // readable and executable
  std::uint8_t* writing_ = nullptr;  // readable and writable, the same pages
  std::size_t used_ = 0;
};

}  // namespace velmor::cpu
