// What the instruction handlers work on: the registers, the memory views, and the state of the
// run in progress. One CoreState per Cpu; the Cpu owns it, the handlers change it only through
// the registers, memory.hpp and the exits below.
//
// A decoded block is an array of Entry; each names its handler, which runs the instruction and
// then the next entry's handler, until one leaves the block (see "How a handler ends").
#pragma once
#include <cstdint>
#include <vector>

#include "cpu/cpu.hpp"
#include "cpu/decode.hpp"

namespace velmor::cpu {

class BlockCache;
struct CoreState;
struct Entry;
using Handler = void (*)(CoreState&, const Entry&);

// What a link names until it names a block (chain.hpp): an entry whose `remaining`,
// kNoBlock, no chain can take. A dropped block's first entry gets the same `remaining`.
extern const Entry kUnlinked;
inline constexpr std::uint16_t kNoBlock = 0xFFFF;

struct Entry {
  Handler run = nullptr;
  std::uint32_t pc = 0;
  // ITSTATE while this instruction executes and after it (0 outside IT blocks).
  std::uint8_t it_before = 0, it_after = 0;
  std::uint8_t index = 0;  // instructions of the block before this one
  // `run` executes this instruction and the next `fused` ones (compare_branch_handler,
  // wide_compare_handler).
  std::uint8_t fused = 0;
  Instruction in;
  // For a branch with a fixed target and the end of a block: the block found there, or
  // kUnlinked (chain.hpp). The block cache keeps a dropped block's storage until no link names
  // it (BlockCache::dropped_).
  mutable const Entry* link = &kUnlinked;
  std::uint16_t remaining = 0;  // instructions from this one to the end of the block
  // On a block's first entry: how many of its first instructions an observer can be told of
  // from the entries once the block is left (observed_run.hpp). Those before an IT: no entry
  // shows which of an IT block's instructions were skipped. None at a breakpoint's stop.
  std::uint8_t told = 0;
};

inline constexpr unsigned kPageShift = 7;  // 128-byte pages for decoded-code tracking

struct CoreState {
  Registers r;
  CoreConfig config;

  // Flash and SRAM. A fast_*_size of 0 sends every access the slow way (watchpoints).
  std::uint8_t* flash = nullptr;
  std::uint32_t flash_base = 0, flash_size = 0;
  std::uint8_t* sram = nullptr;
  std::uint32_t sram_base = 0, sram_size = 0;
  std::uint64_t fast_flash_size = 0, fast_sram_size = 0;
  // The single loads and stores of W bytes take offsets below sram_end[W] and flash_end[W]
  // (size - W + 1) from the host arrays without testing more. Those of halfwords and words find
  // 0 there while CCR.UNALIGN_TRP is set, and test their alignment the slow way.
  std::uint32_t sram_end[5] = {}, flash_end[5] = {};
  // Per 128-byte page of SRAM: nonzero while decoded code is there (the block cache's map), and
  // how many pages are so (kept by the block cache): none, and no store need look.
  const std::uint8_t* sram_code_pages = nullptr;
  std::uint32_t sram_code_page_count = 0;
  SystemBus* bus = nullptr;
  std::vector<Watch> watches;
  Observer* observer = nullptr;  // told of every instruction, when set (cpu/observer.hpp)

  // The loop the machine let the core go round without asking (SystemBus::LoopAnswer).
  struct QuietLoop {
    std::uint32_t from = 0, target = 0;
    std::uint32_t left = 0;     // rounds it may still take quietly
    std::uint32_t granted = 0;  // rounds the machine let it take when it was last asked
    // Rounds taken quietly since the machine was last asked.
    std::uint32_t taken() const { return granted - left; }
  } quiet;

  // The local exclusive monitor.
  bool exclusive_open = false;
  std::uint32_t exclusive_address = 0;

  // The run in progress.
  bool running = false;
  bool step_over_breakpoint = false;  // the run resumes from a breakpoint at its first entry
  bool pending = false;         // something to act on after this instruction (see the run loop)
  const Entry* left = nullptr;  // the entry the block was left at
  bool skipped = false;         // ... which did not execute (a fault, the budget, the end)
  bool stopping = false;        // the run ends after this instruction with stop_kind
  ExitKind stop_kind = ExitKind::Budget;
  std::uint32_t stop_value = 0;
  bool faulted = false;
  Fault fault{};
  bool watch_hit = false;
  WatchHit watch{};
  bool code_written = false;  // SRAM code in [dirty_begin, dirty_end) was stored into
  std::uint32_t dirty_begin = 0, dirty_end = 0;
  std::uint64_t budget = 0;
  std::uint64_t done = 0;  // instructions of the run before the running block
  // How far (in instructions of the run, as `done`) blocks entered straight from a branch may
  // go without the run loop: the budget, or less (chain.hpp).
  std::uint64_t chain_end = 0;
  const BlockCache* cache = nullptr;
  const Entry* const* flash_starts = nullptr;  // the cache's blocks by halfword of flash
  const Entry* current = nullptr;              // set before each SystemBus call
  std::uint32_t last_pc = 0;                   // after a run: the instruction it ended on
};

// Whether SRAM bytes [offset, offset + size) may hold decoded code, which a store there drops.
inline bool sram_code_in(const CoreState& s, std::uint32_t offset, std::uint32_t size) {
  return s.sram_code_page_count != 0 && (s.sram_code_pages[offset >> kPageShift] |
                                         s.sram_code_pages[(offset + size - 1) >> kPageShift]);
}

// ---- How a handler ends ----
// A handler either goes on to the next entry itself (a tail call: the block runs as threaded
// code) or leaves the block, with r[15] set and `left` naming the entry it left at.

inline void stop_before(CoreState& s, const Entry& e) {
  s.left = &e;
  s.skipped = true;
  s.r.r[15] = e.pc;
}

// On to entry `to`. (A block runs whole: where the budget ends inside one, the run loop runs a
// copy that ends there.)
inline void go(CoreState& s, const Entry& to) {
  const Entry* entry = &to;
#if defined(__x86_64__)
  // In the register the handler takes it in: GCC then moves on with one add and one indirect
  // jump, where it would otherwise build the pointer aside and copy it over.
  asm("" : "+S"(entry));
#endif
  return entry->run(s, *entry);
}

// After an instruction that neither branches nor accesses memory.
inline void next(CoreState& s, const Entry& e) {
  return go(s, (&e)[1]);
}

// After a memory access, which may ask for the block to be left (see CoreState::pending).
inline void next_after_access(CoreState& s, const Entry& e) {
  if (s.pending) [[unlikely]] {
    s.r.r[15] = e.pc + e.in.size;
    s.left = &e;
    return;
  }
  return go(s, (&e)[1]);
}

// The instruction executed and the block ends here; r[15] is set.
inline void leave(CoreState& s, const Entry& e) {
  s.left = &e;
}

inline void raise_fault(CoreState& s, const Entry& e, FaultKind kind, std::uint32_t address = 0,
                        unsigned width = 0) {
  s.faulted = true;
  s.pending = true;
  s.fault = Fault{kind, e.pc, address, static_cast<std::uint8_t>(width)};
  stop_before(s, e);
}

// The run ends after this instruction (counted), r[15] = `pc`.
inline void stop_after(CoreState& s, const Entry& e, ExitKind kind, std::uint32_t value,
                       std::uint32_t pc) {
  s.stopping = true;
  s.stop_kind = kind;
  s.stop_value = value;
  s.pending = true;
  s.r.r[15] = pc;
  s.left = &e;
}

// BranchWritePC: the block ends and execution continues at `target`.
inline void branch_to(CoreState& s, const Entry& e, std::uint32_t target) {
  s.r.r[15] = target & ~1u;
  s.left = &e;
}

// BXWritePC and LoadWritePC: in Handler mode 0xFxxxxxxx is an exception return; otherwise bit 0
// sets the Thumb bit (clear: the next instruction faults INVSTATE).
inline void bx_write_pc(CoreState& s, const Entry& e, std::uint32_t target) {
  if (s.r.handler_mode() && (target >> 28) == 0xF) {
    return stop_after(s, e, ExitKind::ExceptionReturn, target, e.pc);
  }
  s.r.thumb = target & 1;
  s.r.r[15] = target & ~1u;
  s.left = &e;
}

// The flags as separate byte stores: on x86-64 straight from the host's flags; elsewhere an
// empty asm that reads the last one stored keeps GCC from packing them into a word built with
// shifts, several instructions longer.
inline void set_nz(CoreState& s, std::uint32_t result) {
#if defined(__x86_64__)
  asm("testl %[v], %[v]\n\tsets %[n]\n\tsetz %[z]"
      : [n] "=m"(s.r.n), [z] "=m"(s.r.z)
      : [v] "r"(result)
      : "cc");
#else
  s.r.n = result >> 31;
  s.r.z = result == 0;
  asm("" : : "m"(s.r.z));
#endif
}
inline void set_nzcv(CoreState& s, std::uint32_t result, bool carry, bool overflow) {
  set_nz(s, result);
  s.r.c = carry;
  asm("" : : "m"(s.r.c));
  s.r.v = overflow;
}

}  // namespace velmor::cpu
