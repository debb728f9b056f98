/*
 * Turns retired instructions and blocks into counts per halfword slot and inclusive costs per call
 * edge. Single instructions update their slots at once, while a block only raises the pending
 * count of its cached shape, which is multiplied out when counts are read, the tick cost changes
 * or the code generation moves on. The running totals are kept current on both paths, because a
 * call frame stores them when it opens and its cost is the difference when it closes. A ring of
 * recent runs lets skipped rounds be replayed into the slots.
 */
#include "core/execution_recorder.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/machine.hpp"

namespace velmor {

namespace {

// Thumb instructions start on halfword boundaries, so one slot per two bytes gives each its own.
constexpr std::uint32_t kFlashSlots = kFlashSize / 2;
constexpr std::uint32_t kSlots = kFlashSlots + kSramSize / 2;

// Instructions that may return: the target decides (a frame must be waiting for it there).
bool may_return(const cpu::Instruction& in) {
  using cpu::Op;
  switch (in.op) {
    case Op::Bx:
    case Op::MovPc:
      return true;
    case Op::Ldm:
      return in.imm & (1u << 15);
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadIndexed:
      return in.access & cpu::access::kToPc;
    default:
      return false;
  }
}

// What an instruction may do to the call frames, by its operation alone: one table load for
// the many that do nothing, where the tests of is_call() and may_return() take a dozen.
enum class FrameEffect : std::uint8_t { None, Call, MayReturn };

// Coarser than may_return(): an Ldm is MayReturn here even when its register list lacks PC (bit
// 15), so callers must still ask may_return().
constexpr FrameEffect frame_effect(cpu::Op op) {
  using cpu::Op;
  switch (op) {
    case Op::Bl:
    case Op::Blx:
      return FrameEffect::Call;
    case Op::Bx:
    case Op::MovPc:
    case Op::Ldm:
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadIndexed:
      return FrameEffect::MayReturn;
    default:
      return FrameEffect::None;
  }
}

constexpr auto kFrameEffects = [] {
  std::array<FrameEffect, 256> effects{};
  for (unsigned op = 0; op < effects.size(); ++op) effects[op] = frame_effect(static_cast<cpu::Op>(op));
  return effects;
}();

}  // namespace

std::uint32_t ExecutionRecorder::slot(std::uint32_t address) {
  // The subtraction is unsigned, so an address just below the base wraps to a huge offset and one
  // comparison checks both bounds.
  if (address - kFlashBase < kFlashSize) return (address - kFlashBase) / 2;
  if (address - kSramBase < kSramSize) return kFlashSlots + (address - kSramBase) / 2;
  return kSlots;
}

std::uint32_t ExecutionRecorder::address_of(std::uint32_t slot) {
  if (slot < kFlashSlots) return kFlashBase + 2 * slot;
  if (slot < kSlots) return kSramBase + 2 * (slot - kFlashSlots);
  return kNowhere;
}

ExecutionRecorder::ExecutionRecorder(const cpu::Registers& registers, const SymbolTable& symbols,
                                     unsigned ticks_per_instruction)
    : regs_(registers),
      tick_cost_(ticks_per_instruction),
      counts_(kSlots + 1),
      function_end_(kSlots + 1, 0),
      last_slot_(slot(registers.r[15])) {
  for (const Symbol& s : symbols.all()) {
    const std::uint32_t at = slot(s.address);
    if (!s.function || s.size == 0 || at == kSlots) continue;
    // Symbols sharing an address keep the longest extent: sizes 8 and 20 leave the end at address
    // + 20. An end of 0 means no function starts at the slot.
    function_end_[at] = std::max(function_end_[at], s.address + s.size);
  }
}

// The register file must already hold the state after the instruction, since r[15] is read as the
// target of a call or return.
void ExecutionRecorder::retired(std::uint32_t pc, const cpu::Instruction& in,
                                cpu::Outcome outcome) {
  const std::uint32_t at = slot(pc);
  Counts& c = counts_[at];
  ++c.executed;
  c.ticks += tick_cost_;
  ++instructions_;
  ticks_ += tick_cost_;
  if (outcome == cpu::Outcome::Taken) ++c.taken;
  if (outcome == cpu::Outcome::NotTaken) ++c.not_taken;
  // A branch back to a function's first instruction from inside it is a loop, not an entry.
  if (const std::uint32_t end = function_end_[at]; end && !(previous_pc_ >= pc && previous_pc_ < end)) {
    // For a function from 0x100 to 0x120, coming from 0x110 is a loop, while coming from 0x200 or
    // from kNowhere, which is above any end, is an entry.
    ++c.entries;
  }
  ring_[ring_next_++ % kRing] = {nullptr, 1, {at, outcome}};
  previous_pc_ = pc;
  last_slot_ = at;
  after_exception_return_ = false;
  const FrameEffect effect = kFrameEffects[static_cast<std::uint8_t>(in.op)];
  if (effect == FrameEffect::None) [[likely]]
    return;
  if (effect == FrameEffect::Call) {
    call(pc, pc + in.size);
  } else if (may_return(in)) {
    return_to(regs_.r[15]);
  }
}

void ExecutionRecorder::retired_block(const cpu::RanBlock& block) {
  // A shape's key holds no instruction contents, so a shape from an older generation could match
  // an address whose code has changed.
  if (block.code_generation != shapes_generation_) {
    forget_shapes();
    shapes_generation_ = block.code_generation;
  }
  BlockShape& shape = shape_of(block);
  ++shape.pending;
  // A branch back to a function's first instruction from inside it is a loop, not an entry.
  if (const std::uint32_t end = shape.first_function_end;
      end && !(previous_pc_ >= shape.first_pc && previous_pc_ < end)) {
    ++counts_[shape.first_slot].entries;
  }
  instructions_ += block.count;
  ticks_ += Tick{block.count} * tick_cost_;
  // The pointer stays good when shapes_ grows, because moving a shape moves its vector without
  // reallocating the elements. Clearing shapes_ would leave it dangling, hence the copies in
  // forget_shapes().
  ring_[ring_next_++ % kRing] = {shape.instructions.data(), block.count, {}};
  previous_pc_ = shape.last_pc;
  last_slot_ = shape.last_slot;
  after_exception_return_ = false;
  if (shape.calls) {
    call(shape.last_pc, shape.after_last);
  } else if (shape.may_return) {
    return_to(regs_.r[15]);
  }
}

ExecutionRecorder::BlockShape& ExecutionRecorder::shape_of(const cpu::RanBlock& block) {
  // The count must fit in 16 bits or it would run into left_at_last. First pc 0x100, count 5 and
  // left_at_last 1 give 0x0001000500000100.
  const std::uint64_t key = block.first_pc | std::uint64_t{block.count} << 32 |
                            std::uint64_t{block.left_at_last} << 48;
  // Two keys may share a cache entry, so the full key is compared; a collision costs only a map
  // lookup. Pc 0x100 with count 5 gives 0x80 ^ 485 = 357.
  std::uint32_t& cached = shape_cache_[((block.first_pc >> 1) ^ block.count * 97) % kShapeCache];
  if (cached != 0 && shapes_[cached - 1].key == key) [[likely]]
    return shapes_[cached - 1];
  // The index stored is the size before the append, so a new key must be followed by exactly one
  // emplace_back.
  auto [found, added] = shape_index_.try_emplace(key, static_cast<std::uint32_t>(shapes_.size()));
  cached = found->second + 1;
  if (!added) return shapes_[found->second];

  BlockShape& shape = shapes_.emplace_back();
  shape.key = key;
  shape.first_pc = block.first_pc;
  shape.first_slot = slot(block.first_pc);
  shape.first_function_end = function_end_[shape.first_slot];
  block.for_each([&](std::uint32_t pc, const cpu::Instruction& in, cpu::Outcome outcome) {
    const std::uint32_t at = slot(pc);
    // After the first, each instruction follows the one before it: a function starting there
    // is entered.
    if (!shape.instructions.empty() && function_end_[at]) shape.entered.push_back(at);
    shape.instructions.push_back({at, outcome});
    shape.last_pc = pc;
    shape.last_slot = at;
    shape.after_last = pc + in.size;
    const FrameEffect effect = kFrameEffects[static_cast<std::uint8_t>(in.op)];
    // Overwritten on each pass, so the values left are those of the block's last instruction.
    shape.calls = effect == FrameEffect::Call;
    shape.may_return = effect == FrameEffect::MayReturn && may_return(in);
  });
  return shape;
}

// Leaves `pending` as it is, so a caller adding into counts_ must then zero it or drop the shapes,
// or the runs count twice. Three pending runs at tick cost 2 add 3 executed and 6 ticks to each
// instruction's slot.
void ExecutionRecorder::add_pending_runs(std::vector<Counts>& counts) const {
  for (const BlockShape& shape : shapes_) {
    const std::uint64_t runs = shape.pending;
    if (runs == 0) continue;
    for (const RanInstruction& e : shape.instructions) {
      Counts& c = counts[e.slot];
      c.executed += runs;
      c.ticks += runs * tick_cost_;
      if (e.outcome == cpu::Outcome::Taken) c.taken += runs;
      if (e.outcome == cpu::Outcome::NotTaken) c.not_taken += runs;
    }
    for (const std::uint32_t at : shape.entered) counts[at].entries += runs;
  }
}

// The pending runs are added in at the tick cost they ran at, before it changes or the shapes
// go; the ring keeps copies of what it holds of them.
void ExecutionRecorder::forget_shapes() {
  add_pending_runs(counts_);
  for (std::size_t n = 0; n < kRing; ++n) {
    RingRun& run = ring_[n];
    // A run already pointing at its own copy is skipped, as assigning a vector from its own
    // elements is not allowed.
    if (!run.first || run.first == kept_runs_[n].data()) continue;
    kept_runs_[n].assign(run.first, run.first + run.count);
    run.first = kept_runs_[n].data();
  }
  shapes_.clear();
  shape_index_.clear();
  shape_cache_.fill(0);
}

void ExecutionRecorder::set_ticks_per_instruction(unsigned ticks) {
  add_pending_runs(counts_);
  for (BlockShape& shape : shapes_) shape.pending = 0;
  tick_cost_ = ticks;
}

void ExecutionRecorder::call(std::uint32_t site, std::uint32_t return_to) {
  // The totals already include the call instruction itself, so its cost falls to the caller and
  // not to the callee.
  frames_.push_back({{site, regs_.r[15]}, return_to, false, instructions_, ticks_});
  previous_pc_ = kNowhere;  // a recursive call enters the function too
}

void ExecutionRecorder::return_to(std::uint32_t target) {
  // Searches from the innermost frame, so in recursion with equal return addresses only the latest
  // call ends. A target matching no frame is a plain jump and changes nothing.
  for (std::size_t n = frames_.size(); n-- > 0;) {
    if (frames_[n].exception) return;  // only an exception return ends a handler
    if (frames_[n].return_to == target) {
      end_frames(n);
      return;
    }
  }
}

void ExecutionRecorder::add_cost(CallCost& cost, const Frame& frame, std::uint64_t instructions,
                                 Tick ticks) {
  ++cost.calls;
  cost.instructions += instructions - frame.instructions;
  cost.ticks += ticks - frame.ticks;
}

void ExecutionRecorder::end_frames(std::size_t from) {
  // Frames closed together all run to the present totals: with 200 instructions done, frames
  // opened at 100 and 140 cost 100 and 60.
  for (std::size_t n = from; n < frames_.size(); ++n) {
    const CallEdge& edge = frames_[n].edge;
    add_cost(calls_[std::uint64_t{edge.site} << 32 | edge.callee], frames_[n], instructions_, ticks_);
  }
  frames_.resize(from);
}

void ExecutionRecorder::repeat_last_round(std::uint64_t round, std::uint64_t rounds) {
  // The round's instructions, from the last back: the ends of the last runs.
  std::uint64_t left = round;
  for (std::uint64_t n = ring_next_, looked = 0; left > 0; ++looked) {
    if (n == 0 || looked == kRing) {
      throw std::logic_error("a skipped round is longer than the instructions kept of it");
    }
    const RingRun& run = ring_[--n % kRing];
    const RanInstruction* instructions = run.first ? run.first : &run.single;
    const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, run.count));
    // Only the tail of the oldest run needed is taken. For a round of 5 over runs of 3 and then 4,
    // the newer gives all 4 and the older its last one.
    for (std::uint32_t i = run.count - take; i < run.count; ++i) {
      const RanInstruction& e = instructions[i];
      Counts& c = counts_[e.slot];
      c.executed += rounds;
      c.ticks += rounds * tick_cost_;
      if (e.outcome == cpu::Outcome::Taken) c.taken += rounds;
      if (e.outcome == cpu::Outcome::NotTaken) c.not_taken += rounds;
    }
    left -= take;
  }
  // Raising the totals also charges the skipped rounds to every open frame.
  instructions_ += round * rounds;
  ticks_ += round * rounds * tick_cost_;
}

void ExecutionRecorder::idle(Tick ticks) {
  counts_[last_slot_].ticks += ticks;
  ticks_ += ticks;
}

void ExecutionRecorder::exception_entered(std::uint32_t from, std::uint32_t handler) {
  // With no instruction retired since the last handler returned, `from` is passed over for the
  // site that handler had interrupted.
  const std::uint32_t site = after_exception_return_ ? returned_site_ : from;
  frames_.push_back({{site, handler}, 0, true, instructions_, ticks_});
  previous_pc_ = kNowhere;
  after_exception_return_ = false;
}

void ExecutionRecorder::exception_returned() {
  for (std::size_t n = frames_.size(); n-- > 0;) {
    // Call frames above the handler's, left open inside it, are closed along with it.
    if (!frames_[n].exception) continue;
    returned_site_ = frames_[n].edge.site;
    after_exception_return_ = true;
    end_frames(n);
    return;
  }
}

void ExecutionRecorder::reset() {
  end_frames(0);
  previous_pc_ = kNowhere;
  after_exception_return_ = false;
}

ExecutionRecord ExecutionRecorder::record() const {
  ExecutionRecord r;
  std::vector<Counts> counts = counts_;
  add_pending_runs(counts);
  for (std::uint32_t n = 0; n < counts.size(); ++n) {
    const Counts& c = counts[n];
    // A slot can have ticks without executions, when idle time is charged before the first
    // instruction runs.
    if (c.executed == 0 && c.ticks == 0) continue;
    r.addresses[address_of(n)] = {c.executed, c.ticks, c.taken, c.not_taken, c.entries};
  }
  for (const auto& [edge, cost] : calls_) {
    r.calls[{static_cast<std::uint32_t>(edge >> 32), static_cast<std::uint32_t>(edge)}] = cost;
  }
  // Open frames are costed into the result only, so calls_ does not count them again when they
  // really end.
  for (const Frame& f : frames_) add_cost(r.calls[f.edge], f, instructions_, ticks_);
  r.instructions = instructions_;
  r.ticks = ticks_;
  return r;
}

}  // namespace velmor
