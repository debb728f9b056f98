// A taken direct branch: on into the block at its target. One a short way back asks the machine
// whether it is a loop to stop at (SystemBus::backward_branch).
#pragma once
#include "cpu/chain.hpp"

namespace velmor::cpu {

inline constexpr std::int32_t kLoopReach = 32;

// A branch a short way back (or to itself) closes a loop, which may be a wait loop: the machine
// is asked at every taken one. Whether a branch does is known from its offset alone.
inline bool closes_loop(const Instruction& in) {
  const std::int32_t offset = 4 + static_cast<std::int32_t>(in.imm);
  return offset <= 0 && offset >= -kLoopReach;
}

// Out of line, so that the branches that close no loop save no registers for the call.
[[gnu::noinline]] inline void ask_about_loop(CoreState& s, const Entry& e, std::uint32_t target) {
  s.current = &e;  // the machine reads current_pc(); the registers may be stale in the call
  const SystemBus::LoopAnswer answer = s.bus->backward_branch(e.pc, target, s.quiet.taken());
  s.quiet = {e.pc, target, answer.quiet_rounds, answer.quiet_rounds};
  if (answer.stop) return stop_after(s, e, ExitKind::LoopHead, 0, target);
  if (s.pending) return leave_for(s, e, target);  // the machine may have lowered the budget
  return continue_direct(s, e);
}

// The machine is asked at a loop's round unless it said the next rounds need not ask.
inline void take_loop(CoreState& s, const Entry& e, std::uint32_t target) {
  if (s.quiet.left > 0 && s.quiet.from == e.pc && s.quiet.target == target) [[likely]] {
    --s.quiet.left;
    return continue_direct(s, e);
  }
  return ask_about_loop(s, e, target);
}

// The branch at `e` (B, B<c>, CBZ, CBNZ) is taken; `Loop`: it closes a loop.
template <bool Loop>
inline void take(CoreState& s, const Entry& e) {
  if constexpr (Loop) return take_loop(s, e, direct_target(e));
  return continue_direct(s, e);
}

}  // namespace velmor::cpu
