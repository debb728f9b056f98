// The translation of one run of a block's entries into x86-64 code (translator.hpp tells what
// is translated and how the code meets the entries), one file by class of instruction:
// translation.cpp plans the run, holds the guest registers and leaves for the entries;
// translate_data.cpp, translate_memory.cpp and translate_branch.cpp emit the instructions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "cpu/translator.hpp"
#include "cpu/x86_emitter.hpp"

namespace velmor::cpu::translation {

using namespace x86;

// Where translated code finds the execution state: offsets into CoreState, whose address it
// is given in rdi as every handler is.
struct Layout {
  std::int32_t reg[16];
  std::int32_t n, z, c, v;
  std::int32_t sram_end[5], flash_end[5];
  std::int32_t sram_code_page_count;
  std::int32_t done, chain_end;
  std::int32_t quiet_from, quiet_target, quiet_left;
  std::int32_t flash_size, flash_starts;
};
const Layout& layout();

inline constexpr Reg kState = rdi;
// Host registers for guest registers, those that need no saving first. rax, rcx and rdx are
// the scratch registers of every instruction.
inline constexpr Reg kPool[] = {rsi, r8, r9, r10, r11, rbx, rbp, r12, r13, r14, r15};
inline constexpr unsigned kPoolSize = sizeof(kPool) / sizeof(kPool[0]);
inline constexpr unsigned kMinInstructions = 2;

inline bool callee_saved(Reg r) {
  return r == rbx || r == rbp || r >= r12;
}

// Whether the translator takes `in` as an instruction of a run (translation.cpp), and as the
// branch that ends one (translate_branch.cpp).
bool translatable(const Instruction& in);
bool ends_run(const Instruction& in);

class BlockTranslation {
 public:
  // The instructions from entry `start` on.
  BlockTranslation(std::span<const Entry> block, std::size_t start, EntryKind (*kind)(const Entry&),
                   const HostMemory& memory)
      : block_(block), start_(start), kind_(kind), l_(layout()), memory_(memory) {}

  // The host code, or nothing when too few instructions from `start` on can be translated.
  std::optional<std::vector<std::uint8_t>> translate();
  // The first entry after the translated ones (valid once translate() gave code).
  std::size_t end() const { return branch_ ? end_ + 1 : end_; }

 private:
  struct Exit {
    Label label;
    std::size_t entry;
    std::uint16_t dirty;
  };

  // The entries to translate (block_[0, end_)) and the host register of each guest register
  // they use.
  bool plan();

  Reg h(unsigned guest);
  Mem reg_slot(unsigned guest) const { return at(kState, l_.reg[guest]); }
  Mem flag(std::int32_t offset) const { return at(kState, offset); }

  // The guest registers read before they are written, or written under an IT condition, are
  // loaded; the others hold their values once written.
  void prologue();

  // Back to the entries at `entry`, with the guest registers in `dirty` written back, through
  // `handler`: an instruction's own, for one that goes the general way; a taken branch's; or,
  // null, after the last translated instruction, the entry's handler as it is then (which may
  // be host code for the instructions from there).
  void leave(std::size_t entry, std::uint16_t dirty, Handler handler);

  void write_back(std::uint16_t dirty);

  // Straight into the block the entry at `entry` links to (Entry::link), as chain.hpp's
  // continue_direct() and fall_through() go: when the chain may run all of it, with `advance`
  // instructions of this block counted; else through `slow`, that entry's handler for it.
  // With a `loop` (taken_branch.hpp's take_loop()), only for a round the machine let the core
  // take without asking, which it then counts.
  struct Loop {
    std::uint32_t from, target;
  };
  void chain(std::size_t entry, std::int32_t advance, Handler slow,
             std::optional<Loop> loop = std::nullopt);

  // On from the end of the block (entry `end`, after the last instruction) into the next.
  void fall_through(std::size_t end);

  // The branch at end_, taken: into the block at its target, through the machine's question
  // when it closes a loop the machine has not let it go round.
  void take(const Instruction& in);

  // The branch at end_: taken, on through taken_handler(); not taken, the entry after it.
  bool branch();

  // BX, BLX and POP with the PC (LDM or LDR pc, [sp], #4) at end_, as chain.hpp's bx_continue(),
  // continue_at() and load_continue() go: into the block in flash at a Thumb target when the chain
  // may run all of it. Anything else (a target that leaves Thumb state or may be an exception
  // return, a block not yet decoded, the chain's end) goes to the instruction's own handler before
  // any of its effects, which then makes it the general way.
  void indirect(const Instruction& in);

  // The x86 condition that holds when ARM condition `cond` does: straight from the host's
  // flags when the instruction before left them as a subtraction does (C is NOT borrow),
  // else worked out from the flags in the registers.
  Cond condition(Condition cond);

  // A jump, taken when `cond` holds, out of the host code to run entry k the general way.
  void exit_if(Cond cond);

  // Emits the entry at k, and the instruction after it if it is a guard; the entry after those.
  std::size_t emit_entry(std::size_t k);

  bool emit(std::size_t k);

  // ---- Flags ----
  void flags_nz();
  // After x86 add/adc: the same C and V as AddWithCarry.
  void flags_add();
  // After x86 sub/sbb: C is NOT borrow.
  void flags_subtract();
  void carry_in() {  // CF = C
    x_.compare8(flag(l_.c), 1);
    x_.complement_carry();
  }
  void borrow_in() {  // CF = NOT C
    x_.compare8(flag(l_.c), 1);
  }

  // ---- Data processing ----
  // rm shifted by its immediate into ecx; with `carry_out`, C takes the shifter's carry (a
  // logical operation that sets the flags, on a shifted register).
  void shifted_operand(const Instruction& in, bool carry_out);

  void data(const Instruction& in);

  // rd = rn shifted by the bottom byte of rm, as shift_c() gives it: by 0 the value and C
  // unchanged; by 32 or more what the ARM shift gives, where x86 would take the count mod 32.
  void shift_by_register(const Instruction& in);

  // ---- Multiplies, divides, extends ----
  void multiply(const Instruction& in);

  // rd = RdLo, ra = RdHi.
  void multiply_long(const Instruction& in);

  // A divide by zero (a result of 0, or the trap) goes the general way.
  void divide(const Instruction& in);

  void extend(const Instruction& in);

  // ---- Memory ----
  // With the address in eax: ecx = its offset in the memory (SRAM or flash) and rdx the host
  // array, when `bytes` from there lie where the fast way of `width`-byte accesses is open
  // (the last access of a multiple transfer at offset + bytes - 4); else a jump to `miss`.
  struct Region {
    std::uint32_t base;
    const std::uint8_t* host;
    const std::int32_t* end;  // CoreState::sram_end or flash_end, read as the code runs
  };
  Region sram() const { return {memory_.sram_base, memory_.sram, l_.sram_end}; }
  Region flash() const { return {memory_.flash_base, memory_.flash, l_.flash_end}; }
  void find(const Region& region, unsigned width, unsigned bytes, std::vector<Label>& miss);
  // Stores: SRAM only, and only while no SRAM holds decoded code.
  void find_for_store(unsigned width, unsigned bytes);
  // Loads: SRAM, else (out of line) flash, else the general way; `access` is emitted once,
  // for both.
  void find_for_load(unsigned width, unsigned bytes, bool flash_first,
                     const std::function<void()>& access);

  void load_value(unsigned width, bool is_signed);

  void single(const Entry& e);

  // LDRD and STRD: rd = Rt, ra = Rt2.
  void dual(const Instruction& in);

  void multiple(const Instruction& in);

  std::span<const Entry> block_;
  std::size_t start_;
  EntryKind (*kind_)(const Entry&);
  const Layout& l_;
  HostMemory memory_;
  Emitter x_;
  std::size_t end_ = 0;
  std::uint16_t used_ = 0, loaded_ = 0;
  Reg host_[16] = {};
  std::size_t current_ = 0;
  std::uint16_t dirty_ = 0;  // guest registers written so far
  bool ok_ = true;
  bool branch_ = false;  // the run ends with the branch at end_
  // What the host's flags hold after the last instruction emitted.
  enum class HostFlags { Other, Subtraction } host_flags_ = HostFlags::Other;
  std::vector<Exit> exits_;
  std::vector<std::function<void()>> cold_;
};

}  // namespace velmor::cpu::translation
