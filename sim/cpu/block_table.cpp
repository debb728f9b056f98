/*
 * Keeps the block map, the array of first entries and the page bits in step, so storing or
 * clearing a block updates all three.
 */
#include "cpu/block_table.hpp"

#include <algorithm>
#include <new>

namespace velmor::cpu {

BlockTable::BlockTable(std::uint32_t bytes)
    : starts_(static_cast<const Entry**>(std::calloc((bytes + 1) / 2, sizeof(const Entry*)))),
      start_bits_((bytes + (1u << kPageShift) - 1) >> kPageShift, 0) {
  if (!starts_) throw std::bad_alloc();
}

const Entry* BlockTable::put(std::uint32_t offset, std::vector<Entry> entries) {
  const std::uint32_t index = offset >> 1;
  std::vector<Entry>& home = blocks_[index];
  home = std::move(entries);
  starts_.get()[index] = home.data();
  // Offset 0x104 has index 130, so this sets bit 2 in the word of page 2.
  start_bits_[offset >> kPageShift] |= std::uint64_t{1} << (index & 63);
  return home.data();
}

void BlockTable::clear() {
  // Must run before the map is emptied, since the map tells which slots to null.
  for (const auto& [index, entries] : blocks_) starts_.get()[index] = nullptr;
  blocks_.clear();
  std::fill(start_bits_.begin(), start_bits_.end(), 0);
}

}  // namespace velmor::cpu
