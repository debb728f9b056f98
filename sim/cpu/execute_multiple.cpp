// LDM, LDMDB, STM, STMDB (PUSH and POP among them), LDRD and STRD: word accesses that always
// need a word-aligned address. Loads land in the registers only once every access succeeded.
#include <bit>

#include "cpu/execute.hpp"
#include "cpu/memory.hpp"

namespace velmor::cpu {
namespace {

template <bool Before>  // Before: decrement before (DB), else increment after (IA)
std::uint8_t load_multiple(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const auto list = static_cast<std::uint16_t>(in.imm);
  const std::uint32_t bytes = 4 * static_cast<std::uint32_t>(std::popcount(list));
  const std::uint32_t base = s.r.r[in.rn];
  std::uint32_t address = Before ? base - bytes : base;
  if (address & 3) return raise_fault(s, e, FaultKind::Unaligned, address, 4);
  std::uint32_t values[16];
  for (unsigned i = 0; i < 16; ++i) {
    if (!(list & (1u << i))) continue;
    if (!load<4>(s, e, address, values[i])) return 0;
    address += 4;
  }
  if (in.has(inst_flag::kWriteback)) s.r.r[in.rn] = Before ? base - bytes : base + bytes;
  for (unsigned i = 0; i < 15; ++i) {
    if (list & (1u << i)) s.r.r[i] = values[i];
  }
  if (list & 0x8000) return bx_write_pc(s, e, values[15]);
  return next(s, e);
}

template <bool Before>
std::uint8_t store_multiple(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const auto list = static_cast<std::uint16_t>(in.imm);
  const std::uint32_t bytes = 4 * static_cast<std::uint32_t>(std::popcount(list));
  const std::uint32_t base = s.r.r[in.rn];
  std::uint32_t address = Before ? base - bytes : base;
  if (address & 3) return raise_fault(s, e, FaultKind::Unaligned, address, 4);
  for (unsigned i = 0; i < 16; ++i) {
    if (!(list & (1u << i))) continue;
    if (!store<4>(s, e, address, s.r.r[i])) return 0;
    address += 4;
  }
  if (in.has(inst_flag::kWriteback)) s.r.r[in.rn] = Before ? base - bytes : base + bytes;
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

std::uint8_t load_dual(CoreState& s, const Entry& e) {
  const DualAddress a = dual_address(s, e);
  if (a.address & 3) return raise_fault(s, e, FaultKind::Unaligned, a.address, 4);
  std::uint32_t first, second;
  if (!load<4>(s, e, a.address, first) || !load<4>(s, e, a.address + 4, second)) return 0;
  if (e.in.has(inst_flag::kWriteback)) s.r.r[e.in.rn] = a.new_base;
  s.r.r[e.in.rd] = first;
  s.r.r[e.in.ra] = second;
  return next(s, e);
}

std::uint8_t store_dual(CoreState& s, const Entry& e) {
  const DualAddress a = dual_address(s, e);
  if (a.address & 3) return raise_fault(s, e, FaultKind::Unaligned, a.address, 4);
  if (!store<4>(s, e, a.address, s.r.r[e.in.rd]) ||
      !store<4>(s, e, a.address + 4, s.r.r[e.in.ra])) {
    return 0;
  }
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
