#include "core/it_block.hpp"

#include <algorithm>
#include <vector>

#include "core/machine_impl.hpp"

namespace velmor {

namespace {

std::uint8_t marks_of(std::uint16_t hw, std::uint16_t next) {
  std::uint8_t marks = is_it_instruction(hw) ? Machine::Impl::kMarkIt : 0;
  if (may_unmask(hw, next)) marks |= Machine::Impl::kMarkUnmask;
  if (hw == kWfi) marks |= Machine::Impl::kMarkWfi;
  switch (alignment_rule(hw, next)) {
    case AlignmentRule::Always:
      marks |= Machine::Impl::kMarkAlign;
      break;
    case AlignmentRule::WithTrap:
      marks |= Machine::Impl::kMarkAlignTrap;
      break;
    case AlignmentRule::None:
      break;
  }
  return marks;
}

}  // namespace

std::uint8_t Machine::Impl::decode_marks(std::uint32_t pc) const {
  std::uint16_t hw[2] = {};
  if (!read_mem(pc, hw, 2)) return 0;
  if (!read_mem(pc + 2, &hw[1], 2)) hw[1] = 0;
  return marks_of(hw[0], hw[1]);
}

void Machine::Impl::mark_it_instructions(std::uint32_t address, std::size_t size) {
  it_map.resize(kFlashSize / 2);
  // One halfword more on each side: a 32-bit instruction may start before the range, and
  // its mark depends on the halfword after it.
  std::uint32_t first = (address & ~1u) >= 2 ? (address & ~1u) - 2 : 0;
  std::uint32_t end = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      ((std::uint64_t{address} + size + 1) & ~std::uint64_t{1}) + 2, kFlashSize));
  if (first >= end) return;
  std::vector<std::uint16_t> halfwords((end - first) / 2 + 1, 0);
  read_mem(first, halfwords.data(), (halfwords.size() - 1) * 2);
  if (end < kFlashSize) read_mem(end, &halfwords.back(), 2);
  for (std::size_t n = 0; n + 1 < halfwords.size(); ++n) {
    it_map[(first >> 1) + n] = marks_of(halfwords[n], halfwords[n + 1]);
  }
}

void Machine::Impl::track_it_block(std::uint32_t pc, unsigned it_left) {
  std::uint16_t hw = 0;
  std::uint32_t at = pc;
  unsigned count = it_left;
  if (count == 0) {
    read_mem(pc, &hw, 2);
    count = it_block_length(hw);
    at = pc + 2;
  }
  it.count = count;
  it.next = 0;
  for (unsigned n = 0; n < count; ++n) {
    it.address[n] = at;
    read_mem(at, &hw, 2);
    at += instruction_size(hw);
  }
  it.end = at;
  it.active = true;
}

// Instructions whose condition failed got no hook call; they count all the same.
void Machine::Impl::follow_it_block(std::uint32_t pc) {
  if (it.contains(pc)) {
    for (unsigned n = it.next; n < it.count; ++n) {
      if (it.address[n] == pc) {
        slice_executed += n - it.next;
        it.next = n + 1;
        return;
      }
    }
    return;
  }
  slice_executed += it.count - it.next;
  it.active = false;
}

bool Machine::Impl::breakpoint_in_block() const {
  if (breakpoints.empty()) return false;
  for (unsigned n = 0; n < it.count; ++n) {
    if (breakpoints.count(it.address[n])) return true;
  }
  return false;
}

std::optional<uc_err> Machine::Impl::run_into_it_block(std::uint32_t pc, std::uint64_t budget) {
  unsigned left = it_instructions_left(read_reg(UC_ARM_REG_XPSR));
  bool at_it = left == 0 && is_it_at(pc);
  if (left == 0 && !at_it) return std::nullopt;
  track_it_block(pc, left);
  // The instructions from pc to the end of the block, the IT instruction included.
  std::array<std::uint32_t, 5> ahead{};
  unsigned n = 0;
  if (at_it) ahead[n++] = pc;
  for (unsigned k = 0; k < it.count; ++k) ahead[n++] = it.address[k];
  it.active = false;
  // Where the slice ends: after `budget` instructions, or at a breakpoint before that (the one
  // at the PC is where the run resumes).
  std::uint64_t stop_index = std::min<std::uint64_t>(budget, n);
  bool at_breakpoint = false;
  for (unsigned k = 1; k < stop_index && !breakpoints.empty(); ++k) {
    if (breakpoints.count(ahead[k])) {
      stop_index = k;
      at_breakpoint = true;
    }
  }
  if (stop_index >= n) return std::nullopt;
  // Unicorn only honours an exit address when it translates the code anew.
  std::uint32_t stop_at = ahead[stop_index];
  uc_ctl_remove_cache(uc, ahead[0], it.end);
  it_exit_slice = true;
  std::uint64_t exit = stop_at;
  check(uc_ctl_set_exits(uc, &exit, 1), "exit address");
  uc_err err = start_unicorn(pc, stop_at);
  check(uc_ctl_set_exits(uc, nullptr, 0), "exit address");
  it_exit_slice = false;
  uc_ctl_remove_cache(uc, ahead[0], it.end);
  if (err == UC_ERR_OK && (read_reg(UC_ARM_REG_PC) & ~1u) == stop_at) {
    slice_executed = stop_index;
    breakpoint_hit = at_breakpoint;
  }
  return err;
}

}  // namespace velmor
