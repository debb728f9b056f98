// LDREX, STREX and their byte and halfword forms, CLREX: the local exclusive monitor. The
// monitor holds the address of the last LDREX; a STREX to it succeeds (status 0) and any
// STREX clears it. Exclusive accesses always need natural alignment.
#include "cpu/execute.hpp"
#include "cpu/memory.hpp"

namespace velmor::cpu {
namespace {

template <unsigned W>
void load_exclusive(CoreState& s, const Entry& e) {
  const std::uint32_t address = s.r.r[e.in.rn] + e.in.imm;
  if (address & (W - 1)) return raise_fault(s, e, FaultKind::Unaligned, address, W);
  const Loaded loaded = load<W>(s, e, address);
  if (!loaded.ok) return;
  s.exclusive_open = true;
  s.exclusive_address = address;
  s.r.r[e.in.rd] = loaded.value;
  return next_after_access(s, e);
}

template <unsigned W>
void store_exclusive(CoreState& s, const Entry& e) {
  const std::uint32_t address = s.r.r[e.in.rn] + e.in.imm;
  if (address & (W - 1)) return raise_fault(s, e, FaultKind::Unaligned, address, W);
  const bool pass = s.exclusive_open && s.exclusive_address == address;
  if (pass && !store<W>(s, e, address, s.r.r[e.in.rd])) return;
  s.exclusive_open = false;
  s.r.r[e.in.ra] = pass ? 0 : 1;
  return next_after_access(s, e);
}

void clear_exclusive(CoreState& s, const Entry& e) {
  s.exclusive_open = false;
  return next(s, e);
}

}  // namespace

Handler exclusive_handler(const Instruction& in) {
  switch (in.op) {
    case Op::Ldrex:
      return load_exclusive<4>;
    case Op::Ldrexb:
      return load_exclusive<1>;
    case Op::Ldrexh:
      return load_exclusive<2>;
    case Op::Strex:
      return store_exclusive<4>;
    case Op::Strexb:
      return store_exclusive<1>;
    case Op::Strexh:
      return store_exclusive<2>;
    case Op::Clrex:
      return clear_exclusive;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
