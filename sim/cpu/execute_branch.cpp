// Branches: B, B<c>, BL, BX, BLX, CBZ, CBNZ, TBB and TBH. A taken direct branch a short way
// back asks the machine whether it is a loop to stop at (SystemBus::backward_branch).
#include "cpu/arith.hpp"
#include "cpu/execute.hpp"
#include "cpu/memory.hpp"

namespace velmor::cpu {
namespace {

constexpr std::uint32_t kLoopReach = 32;

inline std::uint8_t take(CoreState& s, const Entry& e) {
  const std::uint32_t target = e.pc + 4 + e.in.imm;
  if (e.pc - target <= kLoopReach) [[unlikely]] {
    s.current = &e;
    s.r.r[15] = e.pc;
    if (s.bus->backward_branch(e.pc, target)) {
      return stop_after(s, ExitKind::LoopHead, 0, target);
    }
  }
  s.r.r[15] = target;
  return 0;
}

std::uint8_t branch(CoreState& s, const Entry& e) {
  return take(s, e);
}

std::uint8_t branch_conditional(CoreState& s, const Entry& e) {
  return condition_passed(e.in.cond, s.r) ? take(s, e) : 1;
}

template <bool NonZero>
std::uint8_t compare_and_branch(CoreState& s, const Entry& e) {
  return (s.r.r[e.in.rn] != 0) == NonZero ? take(s, e) : 1;
}

std::uint8_t branch_link(CoreState& s, const Entry& e) {
  s.r.r[14] = (e.pc + 4) | 1;
  s.r.r[15] = e.pc + 4 + e.in.imm;
  return 0;
}

std::uint8_t branch_exchange(CoreState& s, const Entry& e) {
  return bx_write_pc(s, e, s.r.r[e.in.rm]);
}

// BLXWritePC: no exception return through BLX.
std::uint8_t branch_link_exchange(CoreState& s, const Entry& e) {
  const std::uint32_t target = s.r.r[e.in.rm];
  s.r.r[14] = (e.pc + 2) | 1;
  s.r.thumb = target & 1;
  s.r.r[15] = target & ~1u;
  return 0;
}

template <unsigned W>
std::uint8_t table_branch(CoreState& s, const Entry& e) {
  const std::uint32_t address = s.r.r[e.in.rn] + W * s.r.r[e.in.rm];
  if (misaligned_trapped<W>(s, address)) {
    return raise_fault(s, e, FaultKind::Unaligned, address, W);
  }
  std::uint32_t entry;
  if (!load<W>(s, e, address, entry)) return 0;
  s.r.r[15] = e.pc + 4 + 2 * entry;
  return 0;
}

}  // namespace

Handler branch_handler(const Instruction& in) {
  switch (in.op) {
    case Op::B:
      return branch;
    case Op::BCond:
      return branch_conditional;
    case Op::Cbz:
      return compare_and_branch<false>;
    case Op::Cbnz:
      return compare_and_branch<true>;
    case Op::Bl:
      return branch_link;
    case Op::Bx:
      return branch_exchange;
    case Op::Blx:
      return branch_link_exchange;
    case Op::Tbb:
      return table_branch<1>;
    case Op::Tbh:
      return table_branch<2>;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
