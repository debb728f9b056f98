// LDM, LDMDB, STM, STMDB (PUSH and POP among them), LDRD and STRD: word accesses that always
// need a word-aligned address. Loads land in the registers only once every access succeeded.
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "cpu/chain.hpp"
#include "cpu/execute.hpp"
#include "cpu/memory.hpp"

namespace velmor::cpu {
namespace {

// The words of a multiple transfer when all of them are in SRAM (or, for loads, flash) and
// no watchpoint or decoded code is there: the host array, else nothing.
inline std::uint8_t* host_words(CoreState& s, std::uint32_t address, std::uint32_t bytes,
                                bool store) {
  const std::uint32_t in_sram = address - s.sram_base;
  if (std::uint64_t{in_sram} + bytes <= s.fast_sram_size) {
    if (store && sram_code_in(s, in_sram, bytes)) {
      return nullptr;
    }
    return s.sram + in_sram;
  }
  const std::uint32_t in_flash = address - s.flash_base;
  if (!store && std::uint64_t{in_flash} + bytes <= s.fast_flash_size) return s.flash + in_flash;
  return nullptr;
}

// Where a multiple transfer of `bytes` from `base` starts, and the base it leaves.
struct Transfer {
  std::uint32_t start, new_base;
};
template <bool Before>  // Before: decrement before (DB), else increment after (IA)
inline Transfer transfer_at(std::uint32_t base, std::uint32_t bytes) {
  return {Before ? base - bytes : base, Before ? base - bytes : base + bytes};
}

// The slow way of LDM/LDMDB: every word through load(), registers written once all succeeded.
// Out of line, so that the fast way saves no registers for a call.
[[gnu::noinline]] void load_multiple_slowly(CoreState& s, const Entry& e, std::uint32_t start,
                                            std::uint32_t new_base) {
  const auto list = static_cast<std::uint16_t>(e.in.imm);
  std::uint32_t values[16];
  std::uint32_t address = start;
  for (std::uint32_t rest = list; rest; rest &= rest - 1) {
    const Loaded loaded = load<4>(s, e, address);
    if (!loaded.ok) return;
    values[std::countr_zero(rest)] = loaded.value;
    address += 4;
  }
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = new_base;
  for (std::uint32_t rest = list & 0x7FFF; rest; rest &= rest - 1) {
    const int i = std::countr_zero(rest);
    s.r.r[i] = values[i];
  }
  if (list & 0x8000) return load_continue(s, e, values[15]);
  return next_after_access(s, e);
}

template <bool Before>  // Before: decrement before (DB), else increment after (IA)
void load_multiple(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const auto list = static_cast<std::uint16_t>(in.imm);
  const std::uint32_t bytes = 4u * in.shift_amount;
  const auto [start, new_base] = transfer_at<Before>(s.r.r[in.rn], bytes);
  if (start & 3) return raise_fault(s, e, FaultKind::Unaligned, start, 4);
  const std::uint8_t* words = host_words(s, start, bytes, false);
  if (!words) [[unlikely]]
    return load_multiple_slowly(s, e, start, new_base);
  // No access here can fail: the registers are written as the words are read, the PC's (the
  // highest register, so the last word) after the others.
  for (std::uint32_t rest = list & 0x7FFF; rest; rest &= rest - 1) {
    s.r.r[std::countr_zero(rest)] = read_host<4>(words);
    words += 4;
  }
  const std::uint32_t pc = list & 0x8000 ? read_host<4>(words) : 0;
  if (in.has(inst_flag::kWriteback)) s.r.r[in.rn] = new_base;
  if (list & 0x8000) return load_continue<false>(s, e, pc);
  return next(s, e);
}

[[gnu::noinline]] void store_multiple_slowly(CoreState& s, const Entry& e, std::uint32_t start,
                                             std::uint32_t new_base) {
  const auto list = static_cast<std::uint16_t>(e.in.imm);
  std::uint32_t address = start;
  for (std::uint32_t rest = list; rest; rest &= rest - 1) {
    if (!store<4>(s, e, address, s.r.r[std::countr_zero(rest)])) return;
    address += 4;
  }
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = new_base;
  return next_after_access(s, e);
}

template <bool Before>
void store_multiple(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const auto list = static_cast<std::uint16_t>(in.imm);
  const std::uint32_t bytes = 4u * in.shift_amount;
  const auto [start, new_base] = transfer_at<Before>(s.r.r[in.rn], bytes);
  if (start & 3) return raise_fault(s, e, FaultKind::Unaligned, start, 4);
  std::uint8_t* words = host_words(s, start, bytes, true);
  if (!words) [[unlikely]]
    return store_multiple_slowly(s, e, start, new_base);
  for (std::uint32_t rest = list; rest; rest &= rest - 1) {
    write_host<4>(words, s.r.r[std::countr_zero(rest)]);
    words += 4;
  }
  if (in.has(inst_flag::kWriteback)) s.r.r[in.rn] = new_base;
  return next(s, e);
}

// The lowest register of a list, which is never empty.
inline unsigned lowest_register(const Instruction& in) {
  return static_cast<unsigned>(__builtin_ctz(in.imm));
}

// The commonest lists, PUSH and POP among them: a run of consecutive registers below r13
// (`Count` of them, from the lowest in the list) and at most one of LR and the PC (`Extra`: 0,
// 14 or 15). The run moves as one block of words; anything the fast way cannot take goes the
// slow way above.
template <bool Before, unsigned Count, unsigned Extra, bool Writeback>
void store_run(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  constexpr std::uint32_t bytes = 4 * (Count + (Extra != 0));
  const auto [start, new_base] = transfer_at<Before>(s.r.r[in.rn], bytes);
  if (start & 3) return raise_fault(s, e, FaultKind::Unaligned, start, 4);
  const std::uint32_t in_sram = start - s.sram_base;
  if (std::uint64_t{in_sram} + bytes > s.fast_sram_size || sram_code_in(s, in_sram, bytes))
      [[unlikely]] {
    return store_multiple_slowly(s, e, start, new_base);
  }
  std::uint8_t* words = s.sram + in_sram;
  if constexpr (Count > 0) {
    std::memcpy(words, s.r.r.data() + lowest_register(in), 4 * Count);
  }
  if constexpr (Extra != 0) write_host<4>(words + 4 * Count, s.r.r[Extra]);
  if constexpr (Writeback) s.r.r[in.rn] = new_base;
  return next(s, e);
}

template <bool Before, unsigned Count, unsigned Extra, bool Writeback>
void load_run(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  constexpr std::uint32_t bytes = 4 * (Count + (Extra != 0));
  const auto [start, new_base] = transfer_at<Before>(s.r.r[in.rn], bytes);
  if (start & 3) return raise_fault(s, e, FaultKind::Unaligned, start, 4);
  const std::uint8_t* words;
  const std::uint32_t in_sram = start - s.sram_base;
  const std::uint32_t in_flash = start - s.flash_base;
  if (std::uint64_t{in_sram} + bytes <= s.fast_sram_size) [[likely]] {
    words = s.sram + in_sram;
  } else if (std::uint64_t{in_flash} + bytes <= s.fast_flash_size) {
    words = s.flash + in_flash;
  } else {
    return load_multiple_slowly(s, e, start, new_base);
  }
  if constexpr (Count > 0) {
    std::memcpy(s.r.r.data() + lowest_register(in), words, 4 * Count);
  }
  const std::uint32_t extra = Extra != 0 ? read_host<4>(words + 4 * Count) : 0;
  if constexpr (Extra == 14) s.r.r[14] = extra;
  if constexpr (Writeback) s.r.r[in.rn] = new_base;
  if constexpr (Extra == 15) return load_continue<false>(s, e, extra);
  return next(s, e);
}

constexpr unsigned kMaxRun = 13;  // r0-r12

template <bool Load, bool Before, unsigned Extra, bool Writeback, std::size_t... Count>
constexpr std::array<Handler, kMaxRun + 1> runs(std::index_sequence<Count...>) {
  if constexpr (Load) {
    return {load_run<Before, Count, Extra, Writeback>...};
  } else {
    return {store_run<Before, Count, Extra, Writeback>...};
  }
}

template <bool Load, bool Before, unsigned Extra, bool Writeback>
Handler run_handler(unsigned count) {
  static constexpr auto kRuns =
      runs<Load, Before, Extra, Writeback>(std::make_index_sequence<kMaxRun + 1>{});
  return kRuns[count];
}

template <bool Load, bool Before, unsigned Extra>
Handler pick_writeback(unsigned count, bool writeback) {
  return writeback ? run_handler<Load, Before, Extra, true>(count)
                   : run_handler<Load, Before, Extra, false>(count);
}

template <bool Load, bool Before>
Handler pick_extra(unsigned count, unsigned extra, bool writeback) {
  switch (extra) {
    case 0:
      return pick_writeback<Load, Before, 0>(count, writeback);
    case 14:
      return pick_writeback<Load, Before, 14>(count, writeback);
    default:
      if constexpr (Load) return pick_writeback<Load, Before, 15>(count, writeback);
      return nullptr;
  }
}

// The run handler for a list of the form above, else nothing.
Handler register_run_handler(const Instruction& in) {
  const auto list = static_cast<std::uint16_t>(in.imm);
  const std::uint32_t low = list & 0x1FFF;
  const std::uint32_t high = list & 0xE000;
  const std::uint32_t shifted = low == 0 ? 0 : low >> std::countr_zero(low);
  const bool consecutive = (shifted & (shifted + 1)) == 0;  // ones from bit 0 up, or none
  if (!consecutive || (high != 0 && high != (1u << 14) && high != (1u << 15))) return nullptr;
  const unsigned count = std::popcount(low);
  const unsigned extra = high == 0 ? 0 : std::countr_zero(high);
  const bool writeback = in.has(inst_flag::kWriteback);
  switch (in.op) {
    case Op::Ldm:
      return pick_extra<true, false>(count, extra, writeback);
    case Op::Ldmdb:
      return pick_extra<true, true>(count, extra, writeback);
    case Op::Stm:
      return pick_extra<false, false>(count, extra, writeback);
    case Op::Stmdb:
      return pick_extra<false, true>(count, extra, writeback);
    default:
      return nullptr;
  }
}

// LDRD and STRD, made for their addressing form: `Literal` (LDRD only) takes Align(PC, 4) as
// the base, `Add` adds the offset, `Index` applies it before the access, `Writeback` writes
// the offset address back.
struct DualAddress {
  std::uint32_t address, new_base;
};

template <bool Literal, bool Add, bool Index>
inline DualAddress dual_address(const CoreState& s, const Entry& e) {
  const std::uint32_t base = Literal ? (e.pc + 4) & ~3u : s.r.r[e.in.rn];
  const std::uint32_t offset_address = Add ? base + e.in.imm : base - e.in.imm;
  return {Index ? offset_address : base, offset_address};
}

[[gnu::noinline]] void load_dual_slowly(CoreState& s, const Entry& e, std::uint32_t address,
                                        std::uint32_t new_base) {
  const Loaded first = load<4>(s, e, address);
  if (!first.ok) return;
  const Loaded second = load<4>(s, e, address + 4);
  if (!second.ok) return;
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = new_base;
  s.r.r[e.in.rd] = first.value;
  s.r.r[e.in.ra] = second.value;
  return next_after_access(s, e);
}

template <bool Literal, bool Add, bool Index, bool Writeback>
void load_dual(CoreState& s, const Entry& e) {
  const auto [address, new_base] = dual_address<Literal, Add, Index>(s, e);
  if (address & 3) return raise_fault(s, e, FaultKind::Unaligned, address, 4);
  const std::uint8_t* words;
  const std::uint32_t in_sram = address - s.sram_base;
  const std::uint32_t in_flash = address - s.flash_base;
  if (std::uint64_t{in_sram} + 8 <= s.fast_sram_size) [[likely]] {
    words = s.sram + in_sram;
  } else if (std::uint64_t{in_flash} + 8 <= s.fast_flash_size) {
    words = s.flash + in_flash;
  } else {
    return load_dual_slowly(s, e, address, new_base);
  }
  if constexpr (Writeback) s.r.r[e.in.rn] = new_base;
  s.r.r[e.in.rd] = read_host<4>(words);
  s.r.r[e.in.ra] = read_host<4>(words + 4);
  return next(s, e);
}

[[gnu::noinline]] void store_dual_slowly(CoreState& s, const Entry& e, std::uint32_t address,
                                         std::uint32_t new_base) {
  if (!store<4>(s, e, address, s.r.r[e.in.rd]) || !store<4>(s, e, address + 4, s.r.r[e.in.ra])) {
    return;
  }
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = new_base;
  return next_after_access(s, e);
}

template <bool Add, bool Index, bool Writeback>
void store_dual(CoreState& s, const Entry& e) {
  const auto [address, new_base] = dual_address<false, Add, Index>(s, e);
  if (address & 3) return raise_fault(s, e, FaultKind::Unaligned, address, 4);
  const std::uint32_t in_sram = address - s.sram_base;
  if (std::uint64_t{in_sram} + 8 > s.fast_sram_size || sram_code_in(s, in_sram, 8)) [[unlikely]] {
    return store_dual_slowly(s, e, address, new_base);
  }
  std::uint8_t* words = s.sram + in_sram;
  write_host<4>(words, s.r.r[e.in.rd]);
  write_host<4>(words + 4, s.r.r[e.in.ra]);
  if constexpr (Writeback) s.r.r[e.in.rn] = new_base;
  return next(s, e);
}

template <bool Load, bool Literal, bool Add, bool Index>
Handler pick_dual_writeback(bool writeback) {
  if constexpr (Load) {
    return writeback ? load_dual<Literal, Add, Index, true> : load_dual<Literal, Add, Index, false>;
  } else {
    return writeback ? store_dual<Add, Index, true> : store_dual<Add, Index, false>;
  }
}

template <bool Load, bool Literal>
Handler pick_dual(const Instruction& in) {
  const bool add = in.has(inst_flag::kAdd), index = in.has(inst_flag::kIndex);
  const bool writeback = in.has(inst_flag::kWriteback);
  if (add) {
    return index ? pick_dual_writeback<Load, Literal, true, true>(writeback)
                 : pick_dual_writeback<Load, Literal, true, false>(writeback);
  }
  return index ? pick_dual_writeback<Load, Literal, false, true>(writeback)
               : pick_dual_writeback<Load, Literal, false, false>(writeback);
}

}  // namespace

Handler load_store_multiple_handler(const Instruction& in) {
  if (const Handler run = register_run_handler(in)) return run;
  switch (in.op) {
    case Op::Ldm:
      return load_multiple<false>;
    case Op::Ldmdb:
      return load_multiple<true>;
    case Op::Stm:
      return store_multiple<false>;
    case Op::Stmdb:
      return store_multiple<true>;
    case Op::Ldrd:
      return in.rn == 15 ? pick_dual<true, true>(in) : pick_dual<true, false>(in);
    case Op::Strd:
      return pick_dual<false, false>(in);
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
