/*
 * Builds the byte image of a stream and, beside it, the list of instruction addresses that tells
 * code from data.
 */
#include "stream.hpp"

#include "memory_layout.hpp"

namespace velmor::oracle {

void Stream::t16(std::uint16_t hw) {
  // Recorded before the bytes go in, since here() moves with them.
  instructions_.push_back(here());
  data16(hw);
}

void Stream::t32(std::uint16_t hw1, std::uint16_t hw2) {
  instructions_.push_back(here());
  data16(hw1);
  data16(hw2);
}

void Stream::data8(std::uint8_t byte) {
  bytes_.push_back(byte);
}

void Stream::data16(std::uint16_t hw) {
  bytes_.push_back(static_cast<std::uint8_t>(hw));
  bytes_.push_back(static_cast<std::uint8_t>(hw >> 8));
}

void Stream::append(const Stream& other) {
  // Taken before the bytes grow: with here() at 0x4010 and a base of 0, an instruction at 4 lands
  // at 0x4014.
  const std::uint32_t shift = here() - other.base();
  for (std::uint32_t address : other.instructions()) instructions_.push_back(address + shift);
  bytes_.insert(bytes_.end(), other.bytes().begin(), other.bytes().end());
}

void Stream::load_constant(unsigned reg, std::uint32_t value) {
  t32(enc::movw(reg, value & 0xFFFF));
  // MOVW already cleared the top half.
  if (value >> 16) t32(enc::movt(reg, value >> 16));
}

void Stream::point_into_sram(Random& random, unsigned reg, std::uint32_t alignment) {
  // The mask needs a power of two: 0x1FFF aligned to 4 gives 0x1FFC.
  const std::uint32_t offset = random.below(kDataWindowSize) & ~(alignment - 1);
  load_constant(reg, kDataWindow + offset);
}

void Stream::randomize_flags(Random& random, unsigned scratch) {
  // Five bits land in 31:27, so 0b10001 sets N and Q.
  load_constant(scratch, random.bits(5) << 27);
  t32(enc::msr(scratch, enc::kSysApsr));
}

void Stream::maybe_seed(Random& random, unsigned reg) {
  if (random.percent(30)) load_constant(reg, random.operand());
}

}  // namespace velmor::oracle
