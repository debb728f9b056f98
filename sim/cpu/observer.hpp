// What the core tells an observer (Cpu::set_observer) of the instructions it runs: each one in
// turn, with the outcome of its condition. Coverage and profiles are built on this. Without an
// observer the core runs as it always does; with one it runs a block at a time and tells of
// the instructions that ran once it is left (cpu/observed_run.hpp).
#pragma once
#include <cstdint>

#include "cpu/decode.hpp"

namespace velmor::cpu {

enum class Outcome : std::uint8_t {
  Unconditional,
  Taken,     // B<c>, CBZ or CBNZ branched; an instruction's IT condition passed
  NotTaken,  // B<c>, CBZ or CBNZ fell through; an IT condition failed (the instruction skipped)
};

class Observer {
 public:
  virtual ~Observer() = default;
  // An instruction completed (an IT-skipped one too: it counts as executed). A faulting one is
  // not told. For a branch, r[15] holds its target when this is called.
  virtual void retired(std::uint32_t pc, const Instruction& in, Outcome outcome) = 0;
};

}  // namespace velmor::cpu
