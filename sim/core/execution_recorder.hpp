// Counts what a run executes, for coverage and profiles (core/execution_record.hpp). The core
// tells it of every instruction (cpu::Observer), of most a block's at once; the run loop of the
// rounds the idle fast-forward skipped and of the time the core slept or stood locked; the
// exception model of every exception entry and return.
//
// Calls are followed through BL and BLX, returns through BX, POP {pc}, LDR pc and MOV pc: a
// return ends the frames down to the one whose return address it branches to, so a tail call
// returns through its caller. An exception handler is a frame of its own, called from the
// instruction it interrupted, and ends with its exception return. Skipped rounds count as the
// rounds they stand for: the last round ran on the core, and every skipped one is the same.
#pragma once
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/execution_record.hpp"
#include "core/symbols.hpp"
#include "cpu/observer.hpp"
#include "cpu/registers.hpp"

namespace velmor {

class ExecutionRecorder final : public cpu::Observer {
 public:
  // `registers` are read for the targets of calls and returns; `symbols` give the functions'
  // extents, for their entry counts.
  ExecutionRecorder(const cpu::Registers& registers, const SymbolTable& symbols,
                    unsigned ticks_per_instruction);

  void retired(std::uint32_t pc, const cpu::Instruction& in, cpu::Outcome outcome) override;
  void retired_block(const cpu::RanBlock& block) override;

  void set_ticks_per_instruction(unsigned ticks);
  // The fast-forward skipped `rounds` rounds of `round` instructions each: the last `round`
  // instructions that ran, repeated.
  void repeat_last_round(std::uint64_t round, std::uint64_t rounds);
  // Time without instructions (asleep after WFI, locked up), charged to the last one that ran.
  void idle(Tick ticks);

  // The handler at `handler` starts, interrupting the instruction at `from` (for a tail-chained
  // handler, the one the returning handler had interrupted).
  void exception_entered(std::uint32_t from, std::uint32_t handler);
  void exception_returned();
  // A reset: every frame ends where the run stands.
  void reset();

  // The counts so far, with the frames still open ended now.
  ExecutionRecord record() const;

 private:
  struct Counts {
    std::uint64_t executed = 0, taken = 0, not_taken = 0, entries = 0;
    Tick ticks = 0;
  };
  struct Frame {
    CallEdge edge;
    std::uint32_t return_to = 0;  // calls only
    bool exception = false;
    std::uint64_t instructions = 0;  // the totals when the frame started
    Tick ticks = 0;
  };
  struct RanInstruction {
    std::uint32_t slot = 0;
    cpu::Outcome outcome = cpu::Outcome::Unconditional;
  };
  // What ran last, for repeat_last_round(): a block's instructions (those of its shape), or one
  // instruction told alone (`first` null, the instruction in `single`).
  struct RingRun {
    const RanInstruction* first = nullptr;
    std::uint32_t count = 0;
    RanInstruction single{};
  };
  // Runs kept: at least as many instructions, more than any round of a wait loop (its body
  // spans at most 32 bytes).
  static constexpr std::size_t kRing = 64;
  static constexpr std::uint32_t kNowhere = 0xFFFFFFFF;

  // A block the core tells of at once (retired_block): what its instructions add to the counts
  // each time it runs, worked out when it first runs. The runs since its counts were last added
  // in are `pending` (add_pending_runs); the frames and the totals are kept at once.
  struct BlockShape {
    std::uint64_t key = 0;
    std::vector<RanInstruction> instructions;  // slot and outcome of each, in order
    std::vector<std::uint32_t> entered;   // slots of the functions entered inside the block
    std::uint32_t first_pc = 0, first_slot = 0;
    std::uint32_t first_function_end = 0;  // the function starting at the first one, if any
    std::uint32_t last_pc = 0, last_slot = 0, after_last = 0;
    bool calls = false, may_return = false;  // what the last instruction may do to the frames
    std::uint64_t pending = 0;
  };
  static constexpr std::size_t kShapeCache = 1024;

  // Counts are kept by halfword of flash, then of SRAM; `kSlots` gathers any other address.
  static std::uint32_t slot(std::uint32_t address);
  static std::uint32_t address_of(std::uint32_t slot);
  void call(std::uint32_t site, std::uint32_t return_to);
  void return_to(std::uint32_t target);
  void end_frames(std::size_t from);
  static void add_cost(CallCost& cost, const Frame& frame, std::uint64_t instructions, Tick ticks);
  BlockShape& shape_of(const cpu::RanBlock& block);
  void add_pending_runs(std::vector<Counts>& counts) const;
  void forget_shapes();

  const cpu::Registers& regs_;
  unsigned tick_cost_;
  std::vector<Counts> counts_;
  std::vector<std::uint32_t> function_end_;  // at a function's first halfword: its end
  std::uint64_t instructions_ = 0;
  Tick ticks_ = 0;
  std::array<RingRun, kRing> ring_{};
  std::uint64_t ring_next_ = 0;
  // Copies of the instructions of ring runs whose shapes were forgotten, by ring slot.
  std::array<std::vector<RanInstruction>, kRing> kept_runs_;
  std::uint32_t previous_pc_ = kNowhere;  // kNowhere after a call or an exception entry
  std::uint32_t last_slot_;               // of the last instruction that ran
  std::vector<Frame> frames_;
  // By edge (site in the high half, callee in the low): a hash on every return, sorted into
  // the record's map when it is read.
  std::unordered_map<std::uint64_t, CallCost> calls_;
  // Between an exception return and the next instruction: the site of the frame that ended.
  bool after_exception_return_ = false;
  std::uint32_t returned_site_ = 0;
  // The blocks told at once, for the code generation they were told in: found through a small
  // cache by key (index + 1, 0 for none), then the map.
  std::vector<BlockShape> shapes_;
  std::unordered_map<std::uint64_t, std::uint32_t> shape_index_;
  std::array<std::uint32_t, kShapeCache> shape_cache_{};
  std::uint64_t shapes_generation_ = 0;
};

}  // namespace velmor
