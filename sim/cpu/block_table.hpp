// The decoded blocks of one memory (flash or SRAM), by the halfword each starts at.
//
// Only a few hundred of flash's 64K halfwords ever start a block, so the blocks live in a map.
// An array of first entries, one pointer a halfword, keeps a lookup to one load; it is
// allocated zeroed by the system, so a page of it takes memory (and a page fault) only once a
// block starts there. A bit per halfword of each 128-byte page says where blocks start, so
// that dropping a page visits only its own blocks.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cpu/core_state.hpp"

namespace velmor::cpu {

// A page's halfwords fit the bits of one word.
static_assert((1u << (kPageShift - 1)) == 64);

class BlockTable {
 public:
  explicit BlockTable(std::uint32_t bytes);

  // The first entry of the block at byte `offset`, or null.
  const Entry* first(std::uint32_t offset) const { return starts_.get()[offset >> 1]; }
  // The same for every halfword, for lookups that must be one load (chain.hpp).
  const Entry* const* starts() const { return starts_.get(); }

  // Keeps `entries` as the block at `offset`, in place of any there; its first entry.
  const Entry* put(std::uint32_t offset, std::vector<Entry> entries);

  // Hands every block that starts in the 128-byte page at `page_offset` to `drop` (as an
  // rvalue vector of its entries) and forgets it.
  template <class Drop>
  void drop_page(std::uint32_t page_offset, Drop&& drop);

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const auto& [index, entries] : blocks_) visit(entries);
  }
  void clear();

 private:
  struct Free {
    void operator()(const Entry** p) const { std::free(p); }
  };
  std::unordered_map<std::uint32_t, std::vector<Entry>> blocks_;  // by halfword index
  std::unique_ptr<const Entry*[], Free> starts_;
  std::vector<std::uint64_t> start_bits_;  // per page: bit i, a block starts at its halfword i
};

template <class Drop>
void BlockTable::drop_page(std::uint32_t page_offset, Drop&& drop) {
  const std::uint32_t page = page_offset >> kPageShift;
  if (page >= start_bits_.size()) return;
  for (std::uint64_t bits = start_bits_[page]; bits != 0; bits &= bits - 1) {
    const std::uint32_t index = (page << (kPageShift - 1)) + std::countr_zero(bits);
    const auto found = blocks_.find(index);
    drop(std::move(found->second));
    blocks_.erase(found);
    starts_.get()[index] = nullptr;
  }
  start_bits_[page] = 0;
}

}  // namespace velmor::cpu
