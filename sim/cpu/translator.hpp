// Host code for runs of instructions of a decoded block in flash: the entry that starts a run
// runs its instructions as x86-64 code, with the guest registers they use held in host
// registers, then goes on in the block's own entries at the first one it does not translate,
// exactly as if the entries before had run; a run that ends in a branch goes on into the next
// block as chain.hpp does. Only the common fast ways are translated: data processing,
// multiplies, divides, extends, IT blocks, the branches that end blocks, and loads and stores
// that find flash or SRAM open (CoreState::sram_end and the others, read as they run).
// Anything else (a device access, an unaligned word where CCR traps it, a store into decoded
// SRAM code, a divide by zero, a branch target that may leave Thumb state or return from an
// exception) leaves the host code before that instruction: the registers it holds are written
// back and the entry's handler runs the instruction the general way. So a translated block
// counts, faults and stops where the interpreter does, and the interpreter stays the one
// definition of every rule.
//
// Only on x86-64; elsewhere translate() gives nothing and the entries run as they are.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/code_arena.hpp"
#include "cpu/core_state.hpp"

namespace velmor::cpu {

// What an entry of a block is to the translator: an instruction (its handler possibly running
// the next ones too, fused), the guard of an IT block's condition before one, the alignment of
// SP after one, the end of a block that falls through into the next, or anything else (a guard
// that also sets the PC, a breakpoint's stop), where translation stops.
enum class EntryKind : std::uint8_t { Instruction, Guard, AlignSp, FallThrough, Other };

// Host code to run as the handler of the entry at `entry`.
struct Translated {
  std::size_t entry;
  Handler code;
};

// Flash and SRAM as the core's CoreState holds them for its whole life: the host code reaches
// them at fixed host addresses.
struct HostMemory {
  const std::uint8_t* flash;
  std::uint32_t flash_base;
  const std::uint8_t* sram;
  std::uint32_t sram_base;
};

class Translator {
 public:
  explicit Translator(const HostMemory& memory) : memory_(memory) {}
  // Host code for each run of `block` long enough to be worth it (none once the arena is full).
  // The code jumps to the block's entries as they are now, and after its last instruction to
  // whatever handler the entry there has then.
  std::vector<Translated> translate(std::span<const Entry> block, EntryKind (*kind)(const Entry&));
  // Whether `handler` is host code made here, and the handler its entry had before.
  bool made(Handler handler) const;
  Handler original(Handler code) const;
  // Forgets all code made: only when no block that runs it is left.
  void reset() { arena_.reset(); }

 private:
  HostMemory memory_;
  CodeArena arena_;
};

}  // namespace velmor::cpu
