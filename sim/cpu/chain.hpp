// Straight from a taken branch into the next block, without going back to the run loop: when
// the target block is decoded, the budget allows all of it and nothing is pending. The run
// loop bounds how far blocks follow one another so (CoreState::chain_end).
#pragma once
#include "cpu/block_cache.hpp"
#include "cpu/core_state.hpp"

namespace velmor::cpu {

// The block at `target`, the fixed target of entry `e`: from its link while that is of this
// epoch, else looked up (and linked).
inline const Entry* linked_block(const CoreState& s, const Entry& e, std::uint32_t target) {
  if (e.link_epoch == s.code_epoch) [[likely]] {
    if (!e.link) __builtin_unreachable();  // linked to a block only
    return e.link;
  }
  const Entry* block = s.cache->find(target);
  if (block) {
    e.link = block;
    e.link_epoch = s.code_epoch;
  }
  return block;
}

// The block at `target` if it is decoded: BlockCache::find(), with flash looked up here.
inline const Entry* find_block(const CoreState& s, std::uint32_t target) {
  const std::uint32_t in_flash = target - s.flash_base;
  if (in_flash < s.flash_size) [[likely]]
    return s.flash_blocks[in_flash >> 1].data();
  return s.cache->find(target);
}

// The instruction at `e` branches to `target` (Thumb state, not an exception return). A branch
// is the last instruction of an IT block if it is in one, so ITSTATE is 0 after it.
template <bool Fixed = false>  // Fixed: `target` is the same every time (a direct branch)
inline void continue_at(CoreState& s, const Entry& e, std::uint32_t target) {
  const Entry* next = Fixed ? linked_block(s, e, target) : find_block(s, target);
  const std::uint64_t done = s.done + e.index + 1;
  if (!next || done + next->remaining > s.chain_end) [[unlikely]] {
    s.r.r[15] = target;
    s.left = &e;
    return;
  }
  s.done = done;
  return go(s, *next);
}

// The end of a block that falls through (`end`, the entry after its last instruction): on into
// the block that follows, as after a branch. Not inside an IT block, whose rest runs one
// instruction at a time, nor past the budget (a truncated block ends where the budget does).
template <bool AfterBranch = false>  // AfterBranch: `end` follows a conditional branch, outside IT
inline void fall_through(CoreState& s, const Entry& end) {
  const Entry* next = AfterBranch || end.it_before == 0 ? linked_block(s, end, end.pc) : nullptr;
  const std::uint64_t done = s.done + end.index;
  if (!next || done + next->remaining > s.chain_end) [[unlikely]]
    return stop_before(s, end);
  s.done = done;
  return go(s, *next);
}

// The same after a branch that loaded its target, whose access may ask to leave the block.
template <bool Fixed = false>
inline void continue_after_access(CoreState& s, const Entry& e, std::uint32_t target) {
  if (s.pending) [[unlikely]] {
    s.r.r[15] = target;
    s.left = &e;
    return;
  }
  return continue_at<Fixed>(s, e, target);
}

// BXWritePC (see bx_write_pc), then on into the block at the target.
inline void bx_continue(CoreState& s, const Entry& e, std::uint32_t target) {
  if (!(target & 1) || (s.r.handler_mode() && (target >> 28) == 0xF)) {
    return bx_write_pc(s, e, target);
  }
  return continue_at(s, e, target & ~1u);
}

// LoadWritePC: the same for a target loaded from memory; `Slow`: the load went the slow way,
// which may ask to leave the block (from flash or SRAM it cannot).
template <bool Slow = true>
inline void load_continue(CoreState& s, const Entry& e, std::uint32_t target) {
  if (!(target & 1) || (s.r.handler_mode() && (target >> 28) == 0xF)) {
    return bx_write_pc(s, e, target);
  }
  if constexpr (Slow) return continue_after_access(s, e, target & ~1u);
  return continue_at(s, e, target & ~1u);
}

}  // namespace velmor::cpu
