// Decoded straight-line blocks, kept by start address in flash and SRAM.
//
// A block ends after a branch (any write to the PC), an instruction that always leaves the
// run (SVC, BKPT, WFI, a faulting encoding), before a breakpoint, in SRAM before the next
// 128-byte page, or at a maximum length; never inside an IT block. Instructions of an IT block
// carry their ITSTATE, and a guard entry before each checks its condition; a block that starts at a
// breakpoint starts with an entry that stops there. A block is dropped when its
// code changes: invalidate() for a range (a store into a page of decoded SRAM code, a load, a
// debugger write) or clear() for all of them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cpu/block_table.hpp"
#include "cpu/core_state.hpp"
#include "cpu/translator.hpp"

namespace velmor::cpu {

// A block under construction: its entries, the last of which ends the block.
struct Block {
  std::vector<Entry> entries;
  std::uint8_t count = 0;  // instructions, without the guard and end entries
};

class BlockCache {
 public:
  static constexpr unsigned kMaxInstructions = 64;
  // The most bytes a block spans: its instructions, and an IT block it does not split.
  static constexpr std::uint32_t kMaxBlockBytes = (kMaxInstructions + 4) * 4;
  static constexpr std::uint32_t kPageBytes = 1u << kPageShift;

  // `sram_code_page_count`: where it counts the SRAM pages that hold decoded code, read on every
  // store to SRAM.
  BlockCache(std::span<std::uint8_t> flash, std::uint32_t flash_base, std::span<std::uint8_t> sram,
             std::uint32_t sram_base, std::uint32_t& sram_code_page_count);

  // The first entry of the block at `pc`, decoded now if it is not yet; nothing (with the
  // fault) when the first instruction cannot be fetched.
  const Entry* get(std::uint32_t pc, Fault& fault) {
    if (const Entry* block = find(pc)) [[likely]]
      return block;
    return build(pc, fault);
  }
  // The first entry of the block at `pc` if it is decoded.
  const Entry* find(std::uint32_t pc) const {
    const std::uint32_t in_flash = pc - flash_base_;
    if (in_flash < flash_.size()) [[likely]]
      return flash_blocks_.first(in_flash);
    const std::uint32_t in_sram = pc - sram_base_;
    if (in_sram < sram_.size()) return sram_blocks_.first(in_sram);
    return nullptr;
  }
  // The first entry of the block at each halfword of flash (null while none is decoded there):
  // for the lookups of indirect branches, which mostly land in flash.
  const Entry* const* flash_starts() const { return flash_blocks_.starts(); }
  // Whether a block starts with the stop at a breakpoint.
  static bool starts_at_breakpoint(const Entry* first);
  // The first `count` instructions of the block at `first` (one this cache holds), as a block
  // of their own: kept, since a budget often ends at the same place, until a block is dropped.
  const Entry* get_part(const Entry* first, unsigned count);
  // The instruction at `pc` alone, as a block of one, run with ITSTATE `itstate`: for running
  // one instruction at a time (inside an IT block entered from outside, or observed). Kept and
  // dropped like the blocks.
  const Entry* get_single(std::uint32_t pc, std::uint8_t itstate, Fault& fault);

  void invalidate(std::uint32_t address, std::uint32_t size);
  void clear();
  // Counts the invalidations and clears: while it is unchanged, the code at an address that was
  // decoded is the same.
  std::uint64_t generation() const { return generation_; }
  void set_breakpoints(std::vector<std::uint32_t> addresses);
  bool is_breakpoint(std::uint32_t address) const;

  // Per page of SRAM, nonzero while a decoded block lies there (read on every SRAM store).
  const std::uint8_t* sram_code_pages() const { return sram_code_pages_.data(); }

 private:
  // The table of `pc`'s memory, of blocks or of singles, and pc's offset in it; null outside.
  BlockTable* table(bool singles, std::uint32_t pc, std::uint32_t& offset);
  bool decode_one(std::uint32_t pc, std::uint8_t itstate, Block& block, Fault& fault) const;
  void mark_sram_code(std::uint32_t begin, std::uint32_t end);
  const Entry* build(std::uint32_t pc, Fault& fault);
  std::optional<std::uint16_t> fetch(std::uint32_t address, Fault& fault) const;
  void start(Block& block, std::uint32_t pc) const;
  void append(Block& block, std::uint32_t pc, const Instruction& in, std::uint8_t it_before,
              std::uint8_t it_after) const;
  void finish(Block& block, std::uint32_t end, std::uint8_t itstate) const;
  static void drop_it_entries(Block& block);
  void truncate(const Entry* first, unsigned count, Block& block) const;
  void forget_parts();
  static void fuse_pairs(Block& block);
  void drop_range(BlockTable& blocks, std::uint32_t base, std::uint32_t memory_size,
                  std::uint64_t first, std::uint64_t end, bool sram, bool linked);
  void unlink_all();

  std::span<std::uint8_t> flash_, sram_;
  std::uint32_t flash_base_, sram_base_;
  BlockTable flash_blocks_, sram_blocks_;
  BlockTable flash_singles_, sram_singles_;  // one-instruction blocks
  std::vector<std::uint8_t> sram_code_pages_;
  std::uint32_t& sram_code_page_count_;
  std::vector<std::uint32_t> breakpoints_;  // sorted
  std::uint64_t generation_ = 0;
  // Dropped blocks that links (Entry::link) may still name, their first entry's `remaining` set
  // to kNoBlock so that a chain into one looks again; freed once every link is undone.
  std::vector<std::vector<Entry>> dropped_;
  // The parts get_part() made, by block and length (a slot each, the last one made there).
  struct Part {
    const Entry* first = nullptr;
    unsigned count = 0;
    Block block;
  };
  std::array<Part, 64> parts_;
  // Host code for the blocks in flash (the first entry of such a block may run it).
  Translator translator_;
};

}  // namespace velmor::cpu
