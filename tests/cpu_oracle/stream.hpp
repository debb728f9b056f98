// A stream of Thumb-2 code being put together: instructions and data (branch tables) at known
// addresses, and the set-up steps the generators place before an instruction under test.
#pragma once
#include <cstdint>
#include <vector>

#include "random_source.hpp"
#include "thumb_encoding.hpp"

namespace velmor::oracle {

class Stream {
 public:
  explicit Stream(std::uint32_t base) : base_(base) {}

  std::uint32_t base() const { return base_; }
  std::uint32_t here() const { return base_ + static_cast<std::uint32_t>(bytes_.size()); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Where each instruction starts; everything else is data.
  const std::vector<std::uint32_t>& instructions() const { return instructions_; }

  void t16(std::uint16_t hw);
  void t32(std::uint16_t hw1, std::uint16_t hw2);
  void t32(enc::Wide w) { t32(w.hw1, w.hw2); }
  void data8(std::uint8_t byte);
  void data16(std::uint16_t hw);
  // Appends position-independent code built in another stream.
  void append(const Stream& other);

  // Set-up steps, themselves ordinary instructions both cores run.
  // MOVW, and MOVT when the top half is not zero.
  void load_constant(unsigned reg, std::uint32_t value);
  // The register points into the SRAM data window, at a multiple of `alignment`.
  void point_into_sram(Random& random, unsigned reg, std::uint32_t alignment);
  // Random N Z C V Q through MSR APSR_nzcvq, using `scratch`.
  void randomize_flags(Random& random, unsigned scratch);
  // Sometimes gives the register an edge value (see Random::operand).
  void maybe_seed(Random& random, unsigned reg);

 private:
  std::uint32_t base_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> instructions_;
};

}  // namespace velmor::oracle
