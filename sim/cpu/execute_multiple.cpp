// LDM, LDMDB, STM, STMDB (PUSH and POP among them), LDRD and STRD: word accesses that always
// need a word-aligned address. Loads land in the registers only once every access succeeded.
#include <bit>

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
  const std::uint32_t base = s.r.r[in.rn];
  const std::uint32_t start = Before ? base - bytes : base;
  const std::uint32_t new_base = Before ? base - bytes : base + bytes;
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
  if (list & 0x8000) return load_continue(s, e, pc);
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
  const std::uint32_t base = s.r.r[in.rn];
  const std::uint32_t start = Before ? base - bytes : base;
  const std::uint32_t new_base = Before ? base - bytes : base + bytes;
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

struct DualAddress {
  std::uint32_t address, new_base;
};

DualAddress dual_address(const CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const std::uint32_t base = in.rn == 15 ? (e.pc + 4) & ~3u : s.r.r[in.rn];
  const std::uint32_t offset_address = in.has(inst_flag::kAdd) ? base + in.imm : base - in.imm;
  return {in.has(inst_flag::kIndex) ? offset_address : base, offset_address};
}

[[gnu::noinline]] void load_dual_slowly(CoreState& s, const Entry& e, const DualAddress& a) {
  const Loaded first = load<4>(s, e, a.address);
  if (!first.ok) return;
  const Loaded second = load<4>(s, e, a.address + 4);
  if (!second.ok) return;
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = a.new_base;
  s.r.r[e.in.rd] = first.value;
  s.r.r[e.in.ra] = second.value;
  return next_after_access(s, e);
}

void load_dual(CoreState& s, const Entry& e) {
  const DualAddress a = dual_address(s, e);
  if (a.address & 3) return raise_fault(s, e, FaultKind::Unaligned, a.address, 4);
  const std::uint8_t* words = host_words(s, a.address, 8, false);
  if (!words) [[unlikely]]
    return load_dual_slowly(s, e, a);
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = a.new_base;
  s.r.r[e.in.rd] = read_host<4>(words);
  s.r.r[e.in.ra] = read_host<4>(words + 4);
  return next(s, e);
}

[[gnu::noinline]] void store_dual_slowly(CoreState& s, const Entry& e, const DualAddress& a) {
  if (!store<4>(s, e, a.address, s.r.r[e.in.rd]) ||
      !store<4>(s, e, a.address + 4, s.r.r[e.in.ra])) {
    return;
  }
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = a.new_base;
  return next_after_access(s, e);
}

void store_dual(CoreState& s, const Entry& e) {
  const DualAddress a = dual_address(s, e);
  if (a.address & 3) return raise_fault(s, e, FaultKind::Unaligned, a.address, 4);
  std::uint8_t* words = host_words(s, a.address, 8, true);
  if (!words) [[unlikely]]
    return store_dual_slowly(s, e, a);
  write_host<4>(words, s.r.r[e.in.rd]);
  write_host<4>(words + 4, s.r.r[e.in.ra]);
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = a.new_base;
  return next(s, e);
}

}  // namespace

Handler load_store_multiple_handler(const Instruction& in) {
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
      return load_dual;
    case Op::Strd:
      return store_dual;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
