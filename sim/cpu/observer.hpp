// What the core tells an observer (Cpu::set_observer) of the instructions it runs: each one in
// turn, with the outcome of its condition. Coverage and profiles are built on this. Without an
// observer the core runs as it always does; with one it runs a block at a time and tells of
// the instructions that ran once it is left (cpu/observed_run.hpp): one by one, or a whole
// block's at once.
#pragma once
#include <cstdint>
#include <functional>

#include "cpu/decode.hpp"

namespace velmor::cpu {

struct Entry;

enum class Outcome : std::uint8_t {
  Unconditional,
  Taken,     // B<c>, CBZ or CBNZ branched; an instruction's IT condition passed
  NotTaken,  // B<c>, CBZ or CBNZ fell through; an IT condition failed (the instruction skipped)
};

// The instructions of a block that ran from its first one: `count` of them from `first_pc`.
// All are unconditional but the last, which may be a conditional branch, taken if the block was
// left at it (`left_at_last`). The same first_pc, count and left_at_last stand for the same
// instructions for as long as `code_generation` is unchanged.
struct RanBlock {
  std::uint32_t first_pc = 0;
  std::uint32_t count = 0;
  bool left_at_last = false;
  std::uint64_t code_generation = 0;
  const Entry* first = nullptr;

  // Calls visit(pc, instruction, outcome) for each of them in order (cpu/observed_run.cpp).
  void for_each(const std::function<void(std::uint32_t, const Instruction&, Outcome)>& visit) const;
};

class Observer {
 public:
  virtual ~Observer() = default;
  // An instruction completed (an IT-skipped one too: it counts as executed). A faulting one is
  // not told. For a branch, r[15] holds its target when this is called.
  virtual void retired(std::uint32_t pc, const Instruction& in, Outcome outcome) = 0;
  // The same for each instruction of `block`, in order.
  virtual void retired_block(const RanBlock& block) {
    block.for_each([this](std::uint32_t pc, const Instruction& in, Outcome outcome) {
      retired(pc, in, outcome);
    });
  }
};

}  // namespace velmor::cpu
