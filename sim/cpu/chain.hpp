// Straight from a taken branch into the next block, without going back to the run loop: when
// the target block is decoded, the budget allows all of it and nothing is pending. The run
// loop bounds how far blocks follow one another so (CoreState::chain_end).
#pragma once
#include "cpu/block_cache.hpp"
#include "cpu/core_state.hpp"

namespace velmor::cpu {

// The target of the direct branch at `e` (B, B<c>, BL, CBZ, CBNZ).
inline std::uint32_t direct_target(const Entry& e) {
  return e.pc + 4 + e.in.imm;
}

// The block at `target` if it is decoded: BlockCache::find(), with flash looked up here.
inline const Entry* find_block(const CoreState& s, std::uint32_t target) {
  const std::uint32_t in_flash = target - s.flash_base;
  if (in_flash < s.flash_size) [[likely]]
    return s.flash_starts[in_flash >> 1];
  return s.cache->find(target);
}

// The block `e` links to, found at `target` when the link names none (or a dropped one).
inline const Entry* link_block(const CoreState& s, const Entry& e, std::uint32_t target) {
  if (e.link->remaining != kNoBlock) return e.link;
  const Entry* block = s.cache->find(target);
  if (block) e.link = block;
  return block;
}

// The branch at `e` leaves the block for `target`.
inline void leave_for(CoreState& s, const Entry& e, std::uint32_t target) {
  s.r.r[15] = target;
  s.left = &e;
}

// On into `next` from entry `e`, whose instruction was the `done`th of the run, when the chain
// may run all of it; else the block is left for `target`.
inline void enter_or_leave(CoreState& s, const Entry& e, const Entry* next, std::uint64_t done,
                           std::uint32_t target) {
  if (!next || done + next->remaining > s.chain_end) [[unlikely]]
    return leave_for(s, e, target);
  s.done = done;
  return go(s, *next);
}

// Out of line, so that a linked branch computes nothing for these ways: a link to make, or a
// chain at its end.
[[gnu::noinline]] inline void continue_slowly(CoreState& s, const Entry& e) {
  const std::uint32_t target = direct_target(e);
  if (s.chain_end == s.done) return leave_for(s, e, target);  // no chain at all (observed)
  return enter_or_leave(s, e, link_block(s, e, target), s.done + e.index + 1, target);
}

// The instruction at `e` branches to `target` (Thumb state, not an exception return). A branch
// is the last instruction of an IT block if it is in one, so ITSTATE is 0 after it.
inline void continue_at(CoreState& s, const Entry& e, std::uint32_t target) {
  return enter_or_leave(s, e, find_block(s, target), s.done + e.index + 1, target);
}

// The same for the direct branch at `e`, through its link: a link that names no block fails the
// test of the budget as one past the chain's end does.
inline void continue_direct(CoreState& s, const Entry& e) {
  const Entry* next = e.link;
  const std::uint64_t done = s.done + e.index + 1;
  if (done + next->remaining > s.chain_end) [[unlikely]]
    return continue_slowly(s, e);
  s.done = done;
  return go(s, *next);
}

[[gnu::noinline]] inline void fall_through_slowly(CoreState& s, const Entry& end) {
  if (s.chain_end == s.done) return stop_before(s, end);  // no chain at all (observed)
  const Entry* next = link_block(s, end, end.pc);
  const std::uint64_t done = s.done + end.index;
  if (!next || done + next->remaining > s.chain_end) return stop_before(s, end);
  s.done = done;
  return go(s, *next);
}

// The end of a block that falls through (`end`, the entry after its last instruction): on into
// the block that follows, as after a branch. Not inside an IT block, whose rest runs one
// instruction at a time, nor past the budget (a truncated block ends where the budget does).
template <bool AfterBranch = false>  // AfterBranch: `end` follows a conditional branch, outside IT
inline void fall_through(CoreState& s, const Entry& end) {
  if (!AfterBranch && end.it_before != 0) return stop_before(s, end);
  const Entry* next = end.link;
  const std::uint64_t done = s.done + end.index;
  if (done + next->remaining > s.chain_end) [[unlikely]]
    return fall_through_slowly(s, end);
  s.done = done;
  return go(s, *next);
}

// The same after a branch that loaded its target, whose access may ask to leave the block.
inline void continue_after_access(CoreState& s, const Entry& e, std::uint32_t target) {
  if (s.pending) [[unlikely]]
    return leave_for(s, e, target);
  return continue_at(s, e, target);
}

// A target that leaves Thumb state or may be an exception return (bx_write_pc tells which).
inline bool unusual_target(std::uint32_t target) {
  return !(target & 1) || target >= 0xF0000000;
}

// BXWritePC (see bx_write_pc), then on into the block at the target.
inline void bx_continue(CoreState& s, const Entry& e, std::uint32_t target) {
  if (unusual_target(target)) [[unlikely]]
    return bx_write_pc(s, e, target);
  return continue_at(s, e, target & ~1u);
}

// LoadWritePC: the same for a target loaded from memory; `Slow`: the load went the slow way,
// which may ask to leave the block (from flash or SRAM it cannot).
template <bool Slow = true>
inline void load_continue(CoreState& s, const Entry& e, std::uint32_t target) {
  if (unusual_target(target)) [[unlikely]]
    return bx_write_pc(s, e, target);
  if constexpr (Slow) return continue_after_access(s, e, target & ~1u);
  return continue_at(s, e, target & ~1u);
}

}  // namespace velmor::cpu
