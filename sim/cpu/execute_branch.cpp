// Branches: B, B<c>, BL, BX, BLX, CBZ, CBNZ, TBB and TBH (taken direct ones: taken_branch.hpp).
#include "cpu/arith.hpp"
#include "cpu/chain.hpp"
#include "cpu/execute.hpp"
#include "cpu/memory.hpp"
#include "cpu/taken_branch.hpp"

namespace velmor::cpu {
namespace {

// `Loop` is settled by closes_loop when the handler is picked, so it costs no test when the branch
// runs.
template <bool Loop>
void branch(CoreState& s, const Entry& e) {
  return take<Loop>(s, e);
}

template <Condition C, bool Loop>
void branch_conditional(CoreState& s, const Entry& e) {
  if (condition_passed(C, s.r)) return take<Loop>(s, e);
  return fall_through<true>(s, (&e)[1]);  // a conditional branch is last in its block
}

// Turns the run-time `loop` into a template argument, so pick_conditional needs one line for each
// condition.
template <Condition C>
Handler pick_condition(bool loop) {
  return loop ? branch_conditional<C, true> : branch_conditional<C, false>;
}

Handler pick_conditional(Condition cond, bool loop) {
  switch (cond) {
    case Condition::Eq:
      return pick_condition<Condition::Eq>(loop);
    case Condition::Ne:
      return pick_condition<Condition::Ne>(loop);
    case Condition::Cs:
      return pick_condition<Condition::Cs>(loop);
    case Condition::Cc:
      return pick_condition<Condition::Cc>(loop);
    case Condition::Mi:
      return pick_condition<Condition::Mi>(loop);
    case Condition::Pl:
      return pick_condition<Condition::Pl>(loop);
    case Condition::Vs:
      return pick_condition<Condition::Vs>(loop);
    case Condition::Vc:
      return pick_condition<Condition::Vc>(loop);
    case Condition::Hi:
      return pick_condition<Condition::Hi>(loop);
    case Condition::Ls:
      return pick_condition<Condition::Ls>(loop);
    case Condition::Ge:
      return pick_condition<Condition::Ge>(loop);
    case Condition::Lt:
      return pick_condition<Condition::Lt>(loop);
    case Condition::Gt:
      return pick_condition<Condition::Gt>(loop);
    // Le shares the default, so a condition value not listed above would also run as Le; the
    // caller must pass a real condition.
    default:
      return pick_condition<Condition::Le>(loop);
  }
}

// CBZ and CBNZ branch forward only.
template <bool NonZero>
void compare_and_branch(CoreState& s, const Entry& e) {
  // One test serves both: CBNZ is taken when the register is not zero, CBZ when it is. The flags
  // are neither read nor changed.
  if ((s.r.r[e.in.rn] != 0) == NonZero) return take<false>(s, e);
  return fall_through<true>(s, (&e)[1]);
}

void branch_link(CoreState& s, const Entry& e) {
  // BL is four bytes long, so the return address is pc + 4, with bit 0 set to mark Thumb state: a
  // BL at 0x100 leaves 0x105 in LR.
  s.r.r[14] = (e.pc + 4) | 1;
  return continue_direct(s, e);
}

// The register goes on with its bit 0 intact, because bx_continue receives no other sign of the
// state asked for.
void branch_exchange(CoreState& s, const Entry& e) {
  return bx_continue(s, e, s.r.r[e.in.rm]);
}

// BLXWritePC: no exception return through BLX. The Thumb bit is set while the core runs, so
// only a target that clears it changes it.
void branch_link_exchange(CoreState& s, const Entry& e) {
  // The target is read before LR is written: for BLX LR the other order would jump to the return
  // address just stored.
  const std::uint32_t target = s.r.r[e.in.rm];
  // BLX is a two-byte instruction, hence + 2 where BL adds 4.
  s.r.r[14] = (e.pc + 2) | 1;
  if (!(target & 1)) [[unlikely]] {
    s.r.thumb = false;
    // The PC and the cleared Thumb bit must both be in the state before leave, as the target is
    // not passed to it.
    s.r.r[15] = target;
    return leave(s, e);
  }
  // Bit 0 only selects the state, so it is removed to get the address of the instruction.
  return continue_at(s, e, target & ~1u);
}

template <unsigned W>
void table_branch(CoreState& s, const Entry& e) {
  // The index is scaled by the size of an entry: for TBH an index of 3 reads 6 bytes past the
  // base.
  const std::uint32_t address = s.r.r[e.in.rn] + W * s.r.r[e.in.rm];
  if (misaligned_trapped<W>(s, address)) {
    return raise_fault(s, e, FaultKind::Unaligned, address, W);
  }
  const Loaded entry = load<W>(s, e, address);
  // A failed load stops here, before any branch is made from its value.
  if (!entry.ok) return;
  // The entry is an unsigned count of halfwords from pc + 4, so the branch only goes forward. At
  // pc 0x200 an entry of 5 leads to 0x20E.
  return continue_after_access(s, e, e.pc + 4 + 2 * entry.value);
}

}  // namespace

// The loop question is asked only for B and B<c>; the other branches have no loop form here. An
// operation that is no branch gives nullptr.
Handler branch_handler(const Instruction& in) {
  switch (in.op) {
    case Op::B:
      return closes_loop(in) ? branch<true> : branch<false>;
    case Op::BCond:
      return pick_conditional(in.cond, closes_loop(in));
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
