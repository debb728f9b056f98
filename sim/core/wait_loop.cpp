/*
 * Narrows down which backward loops may be idle. The detector counts consecutive rounds of one
 * head and tail pair and asks for a stop once enough have passed, waiting longer for heads that
 * were rejected before. decode_wait_loop() separately checks the instructions of a body, accepting
 * it only if a plain branch at the tail leads back to the head.
 */
#include "core/wait_loop.hpp"

#include <algorithm>


namespace velmor {

namespace {

constexpr unsigned kRoundsBeforeCheck = 4;
constexpr unsigned kMaxBackoff = 16;

}  // namespace

namespace {

using cpu::Op;

// Instructions that only compute on registers, load into a register, compare or branch: a
// loop of these changes nothing but registers, which one round's probe then compares.
bool may_wait_with(const cpu::Instruction& i) {
  switch (i.op) {
    case Op::B:
    case Op::BCond:
    case Op::Cbz:
    case Op::Cbnz:
    case Op::Nop:
    case Op::Wfi:
      return true;
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadLiteral:
    case Op::LoadIndexed:
      // A load into the PC is a jump, and one that moves SP changes more than the loop may.
      return !(i.written_registers() & (1u << 15)) && !i.changes_stack_pointer();
    case Op::Sdiv:  // may fault with the trap on
    case Op::Udiv:
      return false;
    default:
      break;
  }
  // The final comparison relies on the order of cpu::Op: register-only operations must come before
  // LoadImm.
  if (i.is_load() || i.may_store() || i.is_branch() || i.changes_special_registers() ||
      i.changes_stack_pointer()) {
    return false;
  }
  // Whatever is left computes on registers: data processing, multiplies, bit fields, extends.
  return i.op < Op::LoadImm;
}

}  // namespace

std::optional<LoopBody> decode_wait_loop(std::uint32_t head, std::uint32_t tail,
                                         const HalfwordFetch& fetch) {
  if (tail < head || tail - head > kMaxLoopBytes) return std::nullopt;
  LoopBody body;
  std::uint32_t at = head;
  while (at <= tail) {
    auto i = read_instruction(fetch, at);
    if (!i || !may_wait_with(*i)) return std::nullopt;
    ++body.instructions;
    if (at == tail) {
      const bool plain_branch = i->op == Op::B || i->op == Op::BCond;
      auto target = i->direct_target(at);
      if (!plain_branch || !target || *target != head) return std::nullopt;
      body.branch_to_self = head == tail;
      return body;
    }
    at += i->size;
  }
  // The last instruction stepped over tail, so tail is not an instruction boundary on this path.
  return std::nullopt;
}

unsigned WaitLoopDetector::rounds_needed(std::uint32_t head) const {
  for (const auto& r : rejections_) {
    // The wait doubles with each rejection: 8 rounds after one, 32 after three, at most 4 << 16.
    if (r.head == head) return kRoundsBeforeCheck << std::min(r.count, kMaxBackoff);
  }
  return kRoundsBeforeCheck;
}

bool WaitLoopDetector::backward_branch(std::uint32_t address, std::uint32_t previous) {
  // During a probe nothing is counted; arriving at the head again ends the round.
  if (probing_) return address == head_;
  if (address != head_ || previous != tail_) {
    head_ = address;
    tail_ = previous;
    rounds_ = 0;
    rounds_wanted_ = rounds_needed(address);
  }
  if (++rounds_ < rounds_wanted_) return false;
  rounds_ = 0;
  return true;
}

void WaitLoopDetector::reject() {
  probing_ = false;
  for (auto& r : rejections_) {
    if (r.head == head_) {
      ++r.count;
      rounds_wanted_ = rounds_needed(head_);
      return;
    }
  }
  // With all eight slots used, a new head overwrites the oldest entry, whose loop starts again at
  // 4 rounds.
  rejections_[next_rejection_] = {head_, 1};
  next_rejection_ = (next_rejection_ + 1) % rejections_.size();
  // Refreshed here because backward_branch() looks it up only when the loop changes.
  rounds_wanted_ = rounds_needed(head_);
}

void WaitLoopDetector::clear() {
  *this = WaitLoopDetector{};
}

}  // namespace velmor
