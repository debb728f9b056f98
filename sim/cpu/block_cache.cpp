#include "cpu/block_cache.hpp"

#include <algorithm>

#include "cpu/arith.hpp"
#include "cpu/chain.hpp"
#include "cpu/execute.hpp"

namespace velmor::cpu {

const Entry kUnlinked{nullptr, 0, 0, 0, 0, 0, Instruction{}, nullptr, kNoBlock};

namespace {

// Dropped blocks kept for the links that may name them before all links are undone.
constexpr std::size_t kMaxDropped = 64;

// Execute-never regions of the ARMv7-M default memory map: peripherals, external devices and
// the system space.
bool execute_never(std::uint32_t address) {
  return (address >= 0x40000000 && address < 0x60000000) || address >= 0xA0000000;
}

// Guards run before an instruction: its IT condition (failed: on past it) and r[15] = PC + 4
// for an instruction that reads the PC as a register.
template <Condition C>
void guard_condition(CoreState& s, const Entry& e) {
  if (!condition_passed(C, s.r)) return go(s, (&e)[2]);
  return next(s, e);
}
void guard_pc(CoreState& s, const Entry& e) {
  s.r.r[15] = e.pc + 4;
  return next(s, e);
}
template <Condition C>
void guard_condition_pc(CoreState& s, const Entry& e) {
  if (!condition_passed(C, s.r)) return go(s, (&e)[2]);
  s.r.r[15] = e.pc + 4;
  return next(s, e);
}

template <Condition C>
Handler pick_guard(bool reads_pc) {
  return reads_pc ? guard_condition_pc<C> : guard_condition<C>;
}

Handler condition_guard(Condition cond, bool reads_pc) {
  switch (cond) {
    case Condition::Eq:
      return pick_guard<Condition::Eq>(reads_pc);
    case Condition::Ne:
      return pick_guard<Condition::Ne>(reads_pc);
    case Condition::Cs:
      return pick_guard<Condition::Cs>(reads_pc);
    case Condition::Cc:
      return pick_guard<Condition::Cc>(reads_pc);
    case Condition::Mi:
      return pick_guard<Condition::Mi>(reads_pc);
    case Condition::Pl:
      return pick_guard<Condition::Pl>(reads_pc);
    case Condition::Vs:
      return pick_guard<Condition::Vs>(reads_pc);
    case Condition::Vc:
      return pick_guard<Condition::Vc>(reads_pc);
    case Condition::Hi:
      return pick_guard<Condition::Hi>(reads_pc);
    case Condition::Ls:
      return pick_guard<Condition::Ls>(reads_pc);
    case Condition::Ge:
      return pick_guard<Condition::Ge>(reads_pc);
    case Condition::Lt:
      return pick_guard<Condition::Lt>(reads_pc);
    case Condition::Gt:
      return pick_guard<Condition::Gt>(reads_pc);
    default:
      return pick_guard<Condition::Le>(reads_pc);
  }
}
// After an instruction that may write r13: SP[1:0] are always zero.
void align_sp(CoreState& s, const Entry& e) {
  s.r.r[13] &= ~3u;
  return next(s, e);
}
// The end of a block that falls through (chain.hpp).
void end_of_block(CoreState& s, const Entry& e) {
  return fall_through(s, e);
}
// The end of a one-instruction block: the run loop goes on from there, as it runs those
// blocks one at a time.
void end_of_single(CoreState& s, const Entry& e) {
  return stop_before(s, e);
}
// First in a block at a breakpoint: the run stops before the instruction, unless it resumes
// from there.
void at_breakpoint(CoreState& s, const Entry& e) {
  if (s.step_over_breakpoint) {
    s.step_over_breakpoint = false;
    return next(s, e);
  }
  s.stopping = true;
  s.stop_kind = ExitKind::Breakpoint;
  s.pending = true;
  return stop_before(s, e);
}

// What each entry is to the translator.
EntryKind entry_kind(const Entry& e) {
  if (e.run == align_sp) return EntryKind::AlignSp;
  if (e.run == end_of_block && e.it_before == 0) return EntryKind::FallThrough;
  if (e.run == guard_pc || e.run == end_of_block || e.run == end_of_single ||
      e.run == at_breakpoint) {
    return EntryKind::Other;
  }
  if (e.it_before != 0 && it_condition(e.it_before) != Condition::Always) {
    const Condition cond = it_condition(e.it_before);
    if (e.run == condition_guard(cond, false)) return EntryKind::Guard;
    if (e.run == condition_guard(cond, true)) return EntryKind::Other;
  }
  return EntryKind::Instruction;
}

// ITSTATE after `in`, run with ITSTATE `itstate`.
std::uint8_t state_after(const Instruction& in, std::uint8_t itstate) {
  if (in.op == Op::It)
    return static_cast<std::uint8_t>(static_cast<unsigned>(in.cond) << 4 | in.imm);
  return it_advance(itstate);
}

bool ends_block(const Instruction& in) {
  switch (in.op) {
    case Op::Svc:
    case Op::Bkpt:
    case Op::Wfi:
    case Op::Undefined:
    case Op::NoCoprocessor:
      return true;
    default:
      return in.is_branch();
  }
}

// Writes to SP that keep it word-aligned by themselves.
bool keeps_sp_aligned(const Instruction& in) {
  switch (in.op) {
    case Op::AddImm:
    case Op::SubImm:
      return in.rn == 13 && in.rd == 13 && (in.imm & 3) == 0;
    case Op::Ldm:
    case Op::Ldmdb:
    case Op::Stm:
    case Op::Stmdb:
      return !(in.imm & (1u << 13));
    case Op::LoadIndexed:
    case Op::StoreIndexed:
      return in.rd != 13 && (in.imm & 3) == 0;
    case Op::Msr:
      return true;  // set_msp/set_psp align
    default:
      return false;
  }
}

}  // namespace

BlockCache::BlockCache(std::span<std::uint8_t> flash, std::uint32_t flash_base,
                       std::span<std::uint8_t> sram, std::uint32_t sram_base,
                       std::uint32_t& sram_code_page_count)
    : flash_(flash),
      sram_(sram),
      flash_base_(flash_base),
      sram_base_(sram_base),
      flash_blocks_(static_cast<std::uint32_t>(flash.size())),
      sram_blocks_(static_cast<std::uint32_t>(sram.size())),
      flash_singles_(static_cast<std::uint32_t>(flash.size())),
      sram_singles_(static_cast<std::uint32_t>(sram.size())),
      sram_code_pages_(sram.size() / kPageBytes + 2, 0),
      sram_code_page_count_(sram_code_page_count),
      translator_({flash.data(), flash_base, sram.data(), sram_base}) {
  sram_code_page_count_ = 0;
}

std::optional<std::uint16_t> BlockCache::fetch(std::uint32_t address, Fault& fault) const {
  const std::uint8_t* host = nullptr;
  if (std::uint64_t{address - sram_base_} + 2 <= sram_.size()) {
    host = sram_.data() + (address - sram_base_);
  } else if (std::uint64_t{address - flash_base_} + 2 <= flash_.size()) {
    host = flash_.data() + (address - flash_base_);
  }
  if (!host) {
    fault.kind = execute_never(address) ? FaultKind::FetchNoExecute : FaultKind::FetchBus;
    fault.address = address;
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(host[0] | host[1] << 8);
}

void BlockCache::start(Block& block, std::uint32_t pc) const {
  block.entries.clear();
  block.count = 0;
  if (is_breakpoint(pc)) {
    Entry stop;
    stop.run = at_breakpoint;
    stop.pc = pc;
    block.entries.push_back(stop);
  }
}

void BlockCache::append(Block& block, std::uint32_t pc, const Instruction& in,
                        std::uint8_t it_before, std::uint8_t it_after) const {
  Entry entry;
  entry.pc = pc;
  entry.it_before = it_before;
  entry.it_after = it_after;
  entry.index = block.count;
  entry.in = in;
  if (!block.entries.empty() && block.entries.back().run == at_breakpoint) {
    block.entries.back().it_before = block.entries.back().it_after = it_before;
  }
  // BKPT runs whatever its IT condition.
  const bool conditional =
      it_before != 0 && it_condition(it_before) != Condition::Always && in.op != Op::Bkpt;
  const bool reads_pc = in.read_registers() & (1u << 15);
  if (conditional || reads_pc) {
    Entry guard = entry;
    guard.run = conditional ? condition_guard(it_condition(it_before), reads_pc) : guard_pc;
    block.entries.push_back(guard);
  }
  entry.run = handler_for(in);
  block.entries.push_back(entry);
  if ((in.written_registers() & (1u << 13)) && !keeps_sp_aligned(in)) {
    Entry fix = entry;
    fix.run = align_sp;
    block.entries.push_back(fix);
  }
  ++block.count;
}

void BlockCache::finish(Block& block, std::uint32_t end, std::uint8_t itstate) const {
  Entry last;
  last.run = end_of_block;
  last.pc = end;
  last.it_before = last.it_after = itstate;
  last.index = block.count;
  block.entries.push_back(last);
  for (Entry& entry : block.entries) {
    entry.remaining = static_cast<std::uint16_t>(block.count - entry.index);
  }
  const auto untold = std::ranges::find_if(block.entries, [](const Entry& entry) {
    return entry.it_before != 0 || entry.in.op == Op::It || entry.run == at_breakpoint;
  });
  block.entries.front().told = untold == block.entries.end() ? block.count : untold->index;
  drop_it_entries(block);
  fuse_pairs(block);
}

// An IT inside a block does nothing when it runs: the entries after it carry its ITSTATE, and
// it is counted by their index. One that starts a block stays, for the block's `remaining`.
void BlockCache::drop_it_entries(Block& block) {
  std::erase_if(block.entries, [](const Entry& entry) {
    return entry.in.op == Op::It && entry.index > 0 && entry.it_before == 0;
  });
}

// Entries that one entry runs: a compare outside IT blocks followed by a conditional branch (at
// the next index), or by the guard of the first instruction an IT governs (the IT in between
// has no entry); CMP and SBCS, the comparison of 64-bit values, with the B<c> after them if
// there is one; the commonest pairs of data-processing instructions. None of these reads the
// PC, so each has one entry.
void BlockCache::fuse_pairs(Block& block) {
  const auto follows = [&](std::size_t i, std::size_t n) {
    const Entry& first = block.entries[i];
    return i + n < block.entries.size() && block.entries[i + n].it_before == 0 &&
           block.entries[i + n].index == first.index + n;
  };
  for (std::size_t i = 0; i + 1 < block.entries.size(); ++i) {
    Entry& first = block.entries[i];
    const Entry& second = block.entries[i + 1];
    // Only an instruction's own entry runs it and its partner; a guard or SP's alignment after
    // an instruction (a copy of its entry) stays what it is.
    if (entry_kind(first) != EntryKind::Instruction || first.it_before != 0 ||
        ((first.in.read_registers() | second.in.read_registers()) & (1u << 15))) {
      continue;
    }
    Handler fused = nullptr;
    std::uint8_t covers = 1;
    if (follows(i, 1)) {
      fused = compare_branch_handler(first.in, second.in);
      const bool branch_after = follows(i, 2) && block.entries[i + 2].in.op == Op::BCond;
      if (!fused && branch_after) {
        fused = wide_compare_handler(first.in, second.in, &block.entries[i + 2].in);
        covers = 2;
      }
      if (!fused) {
        fused = wide_compare_handler(first.in, second.in, nullptr);
        covers = 1;
      }
      if (!fused) fused = data_pair_handler(first.in, second.in);
    } else if (second.it_before != 0 && second.index == first.index + 2) {
      const Condition cond = it_condition(second.it_before);
      if (cond != Condition::Always && second.run == condition_guard(cond, false)) {
        fused = compare_guard_handler(first.in, cond);
        covers = 2;  // the IT, which has no entry, and the guard of the instruction after it
      }
    }
    if (fused) {
      first.run = fused;
      first.fused = covers;
    }
  }
}

bool BlockCache::starts_at_breakpoint(const Entry* first) {
  return first->run == at_breakpoint;
}

void BlockCache::truncate(const Entry* first, unsigned count, Block& block) const {
  block.entries.clear();
  const Entry* entry = first;
  for (; entry->index < count; ++entry) block.entries.push_back(*entry);
  // An entry with host code takes back its own handler (the code would run on past the part);
  // a fused entry whose partners are cut off runs its own instruction alone.
  for (Entry& kept : block.entries) {
    if (translator_.made(kept.run)) kept.run = translator_.original(kept.run);
    if (kept.fused && kept.index + kept.fused >= count) {
      kept.run = handler_for(kept.in);
      kept.fused = 0;
    }
  }
  Entry last;
  last.run = end_of_block;
  last.pc = entry->pc;
  last.it_before = last.it_after = entry->it_before;
  if (entry->index > count) {  // the part ends before an IT without an entry (drop_it_entries)
    last.pc = entry->pc - 2;
    last.it_before = last.it_after = 0;
  }
  last.index = static_cast<std::uint8_t>(count);
  block.entries.push_back(last);
  block.count = static_cast<std::uint8_t>(count);
}

const Entry* BlockCache::get_part(const Entry* first, unsigned count) {
  const auto key = reinterpret_cast<std::uintptr_t>(first) / sizeof(Entry);
  Part& part = parts_[(key * 31 + count) % parts_.size()];
  if (part.first != first || part.count != count) {
    truncate(first, count, part.block);
    part.first = first;
    part.count = count;
  }
  return part.block.entries.data();
}

// The parts copy their blocks' entries, links too.
void BlockCache::forget_parts() {
  for (Part& part : parts_) part.first = nullptr;
}

const Entry* BlockCache::build(std::uint32_t first_pc, Fault& fault) {
  Block block;
  start(block, first_pc);
  // Blocks in SRAM end at the page of their first instruction, so that a store there finds
  // them; in flash (changed by invalidate() only) they run on.
  const bool in_sram = first_pc - sram_base_ < sram_.size();
  const std::uint32_t page_end = in_sram ? (first_pc | (kPageBytes - 1)) + 1 : 0xFFFFFFFF;
  std::uint32_t pc = first_pc;
  std::uint8_t itstate = 0;
  for (;;) {
    // An IT block is split only by a breakpoint: the instructions it governs carry their
    // conditions, and a block that starts inside one is run one instruction at a time.
    if (block.count > 0 &&
        (is_breakpoint(pc) ||
         (itstate == 0 && (pc >= page_end || pc < first_pc || block.count >= kMaxInstructions)))) {
      break;
    }
    Fault fetch_fault;
    const auto first = fetch(pc, fetch_fault);
    std::optional<std::uint16_t> second = 0;
    if (first && instruction_size(*first) == 4) second = fetch(pc + 2, fetch_fault);
    if (!first || !second) {
      if (block.count > 0) break;
      fault = fetch_fault;
      fault.pc = pc;
      return nullptr;
    }
    const Instruction in = decode(*first, *second, it_position(itstate));
    const std::uint8_t it_after = state_after(in, itstate);
    append(block, pc, in, itstate, it_after);
    pc += in.size;
    itstate = it_after;
    if (ends_block(in)) break;
  }
  finish(block, pc, itstate);

  std::uint32_t offset = 0;
  BlockTable* home = table(false, first_pc, offset);
  if (!home) return nullptr;  // cannot happen: code is fetched from flash and SRAM only
  if (in_sram) {
    mark_sram_code(first_pc, pc);
  } else {
    // SRAM code is left to the entries: a store into it drops its blocks, and the host code
    // made for them would be left behind in the arena.
    for (const Translated& run : translator_.translate(block.entries, entry_kind)) {
      block.entries[run.entry].run = run.code;
    }
  }
  return home->put(offset, std::move(block.entries));
}

void BlockCache::mark_sram_code(std::uint32_t begin, std::uint32_t end) {
  for (std::uint32_t page = (begin - sram_base_) >> kPageShift;
       page <= (end - 1 - sram_base_) >> kPageShift; ++page) {
    sram_code_page_count_ += sram_code_pages_[page] == 0;
    sram_code_pages_[page] = 1;
  }
}

const Entry* BlockCache::get_single(std::uint32_t pc, std::uint8_t itstate, Fault& fault) {
  std::uint32_t offset = 0;
  BlockTable* home = table(true, pc, offset);
  const Entry* kept = home ? home->first(offset) : nullptr;
  if (kept && kept->it_before == itstate) return kept;
  Block block;
  if (!decode_one(pc, itstate, block, fault) || !home) return nullptr;
  block.entries.back().run = end_of_single;
  if (pc - sram_base_ < sram_.size()) mark_sram_code(pc, block.entries.back().pc);
  return home->put(offset, std::move(block.entries));
}

bool BlockCache::decode_one(std::uint32_t pc, std::uint8_t itstate, Block& block,
                            Fault& fault) const {
  start(block, pc);
  const auto first = fetch(pc, fault);
  std::optional<std::uint16_t> second = 0;
  if (first && instruction_size(*first) == 4) second = fetch(pc + 2, fault);
  if (!first || !second) {
    fault.pc = pc;
    return false;
  }
  const Instruction in = decode(*first, *second, it_position(itstate));
  const std::uint8_t it_after = state_after(in, itstate);
  append(block, pc, in, itstate, it_after);
  finish(block, pc + in.size, it_after);
  return true;
}

BlockTable* BlockCache::table(bool singles, std::uint32_t pc, std::uint32_t& offset) {
  offset = pc - sram_base_;
  if (offset < sram_.size()) return singles ? &sram_singles_ : &sram_blocks_;
  offset = pc - flash_base_;
  if (offset < flash_.size()) return singles ? &flash_singles_ : &flash_blocks_;
  return nullptr;
}

// `linked`: links may name these blocks (not the one-instruction ones), so they are kept aside.
void BlockCache::drop_range(BlockTable& blocks, std::uint32_t base, std::uint32_t memory_size,
                            std::uint64_t first, std::uint64_t end, bool sram, bool linked) {
  const std::uint64_t lo = std::max<std::uint64_t>(first, base);
  const std::uint64_t hi = std::min<std::uint64_t>(end, std::uint64_t{base} + memory_size);
  if (lo >= hi) return;
  const std::uint64_t last = (hi - 1 - base) >> kPageShift;
  for (std::uint64_t page = (lo - base) >> kPageShift; page <= last; ++page) {
    blocks.drop_page(static_cast<std::uint32_t>(page << kPageShift),
                     [this, linked](std::vector<Entry>&& block) {
                       if (!linked) return;
                       block.front().remaining = kNoBlock;
                       dropped_.push_back(std::move(block));
                     });
    if (sram) {
      sram_code_page_count_ -= sram_code_pages_[page] != 0;
      sram_code_pages_[page] = 0;
    }
  }
}

void BlockCache::invalidate(std::uint32_t address, std::uint32_t size) {
  if (size == 0) return;
  ++generation_;
  forget_parts();
  const std::uint64_t end = std::uint64_t{address} + size;
  // A block in SRAM starts in the page before the one it ends in at the earliest (an IT block
  // runs past the page); one in flash starts at most kMaxBlockBytes before a byte it holds.
  const std::uint64_t sram_first = address >= kPageBytes ? address - kPageBytes : 0;
  const auto sram_size = static_cast<std::uint32_t>(sram_.size());
  drop_range(sram_blocks_, sram_base_, sram_size, sram_first, end, true, true);
  drop_range(sram_singles_, sram_base_, sram_size, sram_first, end, true, false);
  const std::uint64_t flash_first = address >= kMaxBlockBytes ? address - kMaxBlockBytes : 0;
  const auto flash_size = static_cast<std::uint32_t>(flash_.size());
  drop_range(flash_blocks_, flash_base_, flash_size, flash_first, end, false, true);
  drop_range(flash_singles_, flash_base_, flash_size, flash_first, end, false, false);
  if (dropped_.size() > kMaxDropped) {
    unlink_all();
    dropped_.clear();
  }
}

void BlockCache::unlink_all() {
  for (const BlockTable* blocks :
       {&flash_blocks_, &sram_blocks_, &flash_singles_, &sram_singles_}) {
    blocks->for_each([](const std::vector<Entry>& block) {
      for (const Entry& entry : block) entry.link = &kUnlinked;
    });
  }
}

// No block is left for a link to name.
void BlockCache::clear() {
  ++generation_;
  for (BlockTable* blocks : {&flash_blocks_, &sram_blocks_, &flash_singles_, &sram_singles_}) {
    blocks->clear();
  }
  dropped_.clear();
  forget_parts();
  translator_.reset();
  std::fill(sram_code_pages_.begin(), sram_code_pages_.end(), 0);
  sram_code_page_count_ = 0;
}

void BlockCache::set_breakpoints(std::vector<std::uint32_t> addresses) {
  std::sort(addresses.begin(), addresses.end());
  breakpoints_ = std::move(addresses);
  clear();
}

bool BlockCache::is_breakpoint(std::uint32_t address) const {
  return !breakpoints_.empty() &&
         std::binary_search(breakpoints_.begin(), breakpoints_.end(), address);
}

}  // namespace velmor::cpu
