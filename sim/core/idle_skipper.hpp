// Idle fast-forward and handler-loop lockup detection, at a loop head the wait-loop detector
// found (core/wait_loop.hpp).
//
// First stop at the head: the loop body is decoded; only loads, compares and branches pass.
// The core then runs exactly one round (the probe). When that round leaves every register as
// it found it and reached no device, the loop is a fixed point: with memory unchanged (nothing
// but the core writes it, and the core only loads) it spins until an event or an interrupt.
// It stays proven while the epoch is unchanged: debugger writes, breakpoint changes, exception
// entry and return and code changes bump it. The run loop then moves time from event to
// event without the core, and runs the part of a round it owes the core only when something
// needs the core (RunLoop::catch_up), so every interrupt lands on the very instruction it
// would have without skipping. The last probe's inputs are remembered (remembered_round.hpp):
// a wait entered again from the same inputs needs no probe on the core.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/code_memory.hpp"
#include "core/remembered_round.hpp"
#include "core/wait_loop.hpp"
#include "cpu/cpu.hpp"
#include "cpu/registers.hpp"

namespace velmor {

class IdleSkipper {
 public:
  using Fetch = std::function<std::optional<std::uint16_t>(std::uint32_t)>;
  // `memory` is where the loops' code is and what their loads read.
  IdleSkipper(const std::uint64_t& epoch, CodeMemory memory)
      : epoch_(epoch),
        memory_(memory),
        fetch_([memory](std::uint32_t address) { return memory.halfword(address); }) {}

  // A taken short backward branch (see cpu::SystemBus::backward_branch). A proven loop is not
  // counted; the core only gets there catching up with a part of a round, or spinning with
  // the fast-forward off.
  cpu::SystemBus::LoopAnswer backward_branch(std::uint32_t from, std::uint32_t target,
                                             std::uint32_t quiet_rounds_taken) {
    if (proven()) return {};
    const bool stop = loops_.observe_branch(from, target, quiet_rounds_taken);
    return {stop, stop ? 0 : loops_.quiet_rounds(from, target)};
  }

  enum class HeadVerdict { Continue, HandlerLoop };
  // The core stopped at the loop head. `accesses` counts the device accesses so far and
  // `instructions` the instructions executed.
  HeadVerdict at_loop_head(const cpu::Registers& regs, std::uint64_t accesses,
                           std::uint64_t instructions);
  // A probe is to run, from the loop's head.
  bool probe_due(std::uint32_t pc) const { return loops_.probing() && pc == loops_.head(); }
  // The round of the probe about to run, when it is the one remembered from the last probe of
  // this loop (core/remembered_round.hpp).
  std::optional<std::uint64_t> known_probe_round(const cpu::Registers& regs) const;
  // The core need not run the known probe, of `round` instructions: it leaves the core as it
  // found it. Its closing branch is asked as the core would ask it, and the loop is proven as
  // at the end of a probe that ran, after `accesses` device accesses.
  void take_known_probe_as_run(std::uint64_t round, std::uint64_t accesses);
  // Something outside changed what a probe would see (a breakpoint, a watchpoint, code).
  void forget_remembered_round() { remembered_.forget(); }
  // Whether probes are remembered at all: not while a recorder must see every probe run.
  void remember_probes(bool on) {
    remember_probes_ = on;
    if (!on) remembered_.forget();
  }
  // A run of the core ended elsewhere than at the head: a probe in progress is over.
  void run_ended_elsewhere() {
    if (loops_.probing()) loops_.end_probe();
  }

  // The loop found idle, while nothing has changed since.
  bool proven() const { return idle_.epoch == epoch_ + 1; }
  // Whether the core, at `pc` after `accesses` device accesses, is still in that loop.
  bool still_in_loop(std::uint32_t pc, std::uint64_t accesses) const {
    return proven() && in_loop(pc, accesses);
  }
  // The same, when the loop is known to be proven.
  bool in_loop(std::uint32_t pc, std::uint64_t accesses) const {
    return pc >= idle_.head && pc < idle_.end && accesses == idle_.accesses;
  }
  std::uint64_t round() const { return idle_.round; }
  void drop() { idle_.epoch = 0; }
  void clear();  // new firmware, reset

 private:
  struct Probe {
    std::array<std::uint32_t, 18> registers{};
    std::uint64_t accesses = 0;
    std::uint16_t ipsr = 0;
    std::uint64_t start_instructions = 0;
    LoopBody body;
  };
  struct IdleLoop {
    std::uint64_t epoch = 0;  // epoch + 1 when proven, so that 0 is never proven
    std::uint32_t head = 0, end = 0;  // the body: [head, end)
    std::uint64_t round = 0;          // instructions a round
    std::uint64_t accesses = 0;
  };
  // The last loop decoded and the code it was decoded from: a wait entered again and again
  // (after every interrupt that ends it) is decoded once while its code reads the same.
  using LoopCode = std::array<std::uint16_t, kMaxLoopBytes / 2 + 2>;
  struct DecodedLoop {
    std::uint32_t head = 0, tail = 0;
    LoopCode code{};
    std::optional<LoopBody> body;
    bool valid = false;
  };
  static std::array<std::uint32_t, 18> snapshot(const cpu::Registers& regs);
  std::optional<LoopBody> decode_loop(std::uint32_t head, std::uint32_t tail);
  // The probe's round came back to where it started: the loop is idle.
  void prove(std::uint64_t round, std::uint64_t accesses);
  // The halfwords from head to the end of a 32-bit branch at tail; nothing if one is not there.
  std::optional<LoopCode> code_of(std::uint32_t head, std::uint32_t tail) const;

  const std::uint64_t& epoch_;
  CodeMemory memory_;
  Fetch fetch_;  // the same, for the decoders
  WaitLoopDetector loops_;
  Probe probe_;
  IdleLoop idle_;
  DecodedLoop decoded_;
  RememberedRound remembered_;  // of the loop decoded last
  bool remember_probes_ = true;
};

}  // namespace velmor
