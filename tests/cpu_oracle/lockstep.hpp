// The lockstep run of one stream on both cores: the same start, one step at a time, the state
// and SRAM compared after every step. A mismatch report holds all a reader needs to diagnose
// it: the stream disassembled, the start state, the step and what differs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core_state.hpp"
#include "disassembler.hpp"
#include "own_core.hpp"
#include "random_source.hpp"
#include "stream.hpp"
#include "unicorn_core.hpp"

namespace velmor::oracle {

// One stream with the memory and registers it starts from.
struct StreamSetup {
  Stream stream{0};
  std::vector<std::uint8_t> flash;
  std::vector<std::uint8_t> sram;
  CoreState start;
};

// Random flash around the stream (what literal loads read), random SRAM, random registers with
// both stack pointers in SRAM, random flags, Thread mode, privileged.
StreamSetup random_setup(Random& random, Stream stream);

struct LockstepResult {
  std::uint64_t instructions = 0;  // executed by our core
  std::string mismatch;            // the report, empty when the cores agreed
};

class Lockstep {
 public:
  // With `ends_in_fault`, the stream must end in the same fault on both cores; without, any
  // fault is a mismatch (a generator emits only what executes).
  LockstepResult run(const StreamSetup& setup, bool ends_in_fault = false);

 private:
  // Runs the stream again on our core alone in runs of several instructions (its block path),
  // comparing with the states the steps gave (`trace`, after each instruction).
  std::string check_block_runs(const StreamSetup& setup, const std::vector<CoreState>& trace);
  std::string listing(const StreamSetup& setup, std::uint32_t marked);
  std::string report(const StreamSetup& setup, std::uint32_t pc, const CoreState& before,
                     const std::vector<std::string>& differences);

  OwnCore own_;
  UnicornCore unicorn_;
  Disassembler disassembler_;
};

}  // namespace velmor::oracle
