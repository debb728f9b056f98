// Data processing: the sixteen operations on an immediate or a shifted register, register
// shifts, the PC as destination of MOV and ADD, ADR and MOVT.
#include "cpu/alu.hpp"
#include "cpu/execute.hpp"

namespace velmor::cpu {
namespace {

using namespace data_processing;

// `K` tells what a flag-setting logical operation does with C: keep it, or set or clear it as
// known from decoding. pick_immediate chooses it.
template <Alu A, bool S, Carry K = Carry::Keep>
void alu_imm(CoreState& s, const Entry& e) {
  on_immediate<A, S, K>(s, e);
  return next(s, e);
}

// `O` fixes the kind of shift at compile time, leaving only its amount to be read from the
// instruction.
template <Alu A, bool S, Operand O>
void alu_reg(CoreState& s, const Entry& e) {
  on_register<A, S, O>(s, e);
  return next(s, e);
}

template <Shift T, bool S>
void shift_by_register(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  // The value comes from rn and the amount from the low byte of rm, so 0x120 shifts by 32. Amounts
  // run from 0 to 255, beyond what a C++ shift allows on 32 bits, so shift_c has to deal with 32
  // and more. The current C is passed in as well.
  const Shifted result = shift_c(s.r.r[in.rn], T, s.r.r[in.rm] & 0xFF, s.r.c);
  s.r.r[in.rd] = result.value;
  if constexpr (S) {
    set_nz(s, result.value);
    // The carry comes from the shifter, while N and Z come from the result; V is left alone.
    s.r.c = result.carry;
  }
  return next(s, e);
}

// Control goes on through branch_to instead of next, since the following entry is not where the
// program continues.
void mov_pc(CoreState& s, const Entry& e) {
  return branch_to(s, e, s.r.r[e.in.rm]);
}
// r[15] reads as PC + 4 here (the block sets it before an instruction that reads the PC).
void add_pc(CoreState& s, const Entry& e) {
  return branch_to(s, e, s.r.r[15] + s.r.r[e.in.rm]);
}
void adr(CoreState& s, const Entry& e) {
  // The address is worked out from the entry's own pc, so r[15] need not be set beforehand.
  s.r.r[e.in.rd] = e.in.literal_address(e.pc);
  return next(s, e);
}
void movt(CoreState& s, const Entry& e) {
  std::uint32_t& rd = s.r.r[e.in.rd];
  // Only the upper half is replaced: 0x12345678 with an immediate of 0xABCD becomes 0xABCD5678.
  rd = (rd & 0xFFFF) | e.in.imm << 16;
  return next(s, e);
}

template <Alu A, bool S>
Handler pick_operand(const Instruction& in) {
  // An amount of zero means no shift whatever in.shift says, and it is tested first. LSR #32 and
  // ASR #32 must therefore arrive with 32, and RRX with an amount other than zero.
  if (in.shift_amount == 0) return alu_reg<A, S, Operand::Plain>;  // LSL #0
  switch (in.shift) {
    case Shift::Lsl:
      return alu_reg<A, S, Operand::Lsl>;
    case Shift::Lsr:
      // A shift by 32 has its own operand kind because C++ leaves shifting a 32-bit value by its
      // full width undefined.
      return in.shift_amount == 32 ? alu_reg<A, S, Operand::Lsr32> : alu_reg<A, S, Operand::Lsr>;
    case Shift::Asr:
      return in.shift_amount == 32 ? alu_reg<A, S, Operand::Asr32> : alu_reg<A, S, Operand::Asr>;
    case Shift::Ror:
      return alu_reg<A, S, Operand::Ror>;
    default:
      return alu_reg<A, S, Operand::Rrx>;
  }
}

template <Alu A>
Handler pick_immediate(const Instruction& in) {
  if (!in.sets_flags()) return alu_imm<A, false>;
  // Arithmetic operations make their own carry, and a logical one whose immediate has no known
  // carry must leave C as it was. Both use the default Carry::Keep.
  if (!is_logical(A) || !in.has(inst_flag::kCarryKnown)) return alu_imm<A, true>;
  return in.has(inst_flag::kCarrySet) ? alu_imm<A, true, Carry::Set>
                                      : alu_imm<A, true, Carry::Clear>;
}

// Settles the flag question and the operand form for one operation, so the switch in
// data_processing_handler lists each operation once.
template <Alu A>
Handler pick(const Instruction& in, bool immediate) {
  if (immediate) return pick_immediate<A>(in);
  return in.sets_flags() ? pick_operand<A, true>(in) : pick_operand<A, false>(in);
}

template <Shift T>
Handler pick_shift(const Instruction& in) {
  return in.sets_flags() ? shift_by_register<T, true> : shift_by_register<T, false>;
}

}  // namespace

Handler data_processing_handler(const Instruction& in) {
  // This relies on the order of Op: the immediate forms come first, up to CmnImm, then the
  // register forms up to CmnReg.
  if (in.op <= Op::CmnReg) {
    const bool immediate = in.op <= Op::CmnImm;
    // The distance from the first operation of the group is used as the Alu value, so both groups
    // must keep the order of Alu. Inserting an operation in only one of the three lists would make
    // later ones run the wrong operation.
    const auto alu_op = static_cast<Alu>(
        static_cast<unsigned>(in.op) - static_cast<unsigned>(immediate ? Op::AndImm : Op::AndReg));
    switch (alu_op) {
      case Alu::And:
        return pick<Alu::And>(in, immediate);
      case Alu::Bic:
        return pick<Alu::Bic>(in, immediate);
      case Alu::Orr:
        return pick<Alu::Orr>(in, immediate);
      case Alu::Orn:
        return pick<Alu::Orn>(in, immediate);
      case Alu::Eor:
        return pick<Alu::Eor>(in, immediate);
      case Alu::Add:
        return pick<Alu::Add>(in, immediate);
      case Alu::Adc:
        return pick<Alu::Adc>(in, immediate);
      case Alu::Sub:
        return pick<Alu::Sub>(in, immediate);
      case Alu::Sbc:
        return pick<Alu::Sbc>(in, immediate);
      case Alu::Rsb:
        return pick<Alu::Rsb>(in, immediate);
      case Alu::Mov:
        return pick<Alu::Mov>(in, immediate);
      case Alu::Mvn:
        return pick<Alu::Mvn>(in, immediate);
      case Alu::Tst:
        return pick<Alu::Tst>(in, immediate);
      case Alu::Teq:
        return pick<Alu::Teq>(in, immediate);
      case Alu::Cmp:
        return pick<Alu::Cmp>(in, immediate);
      case Alu::Cmn:
        return pick<Alu::Cmn>(in, immediate);
    }
  }
  // Operations after CmnReg are matched by name, so their order does not matter.
  switch (in.op) {
    case Op::LslReg:
      return pick_shift<Shift::Lsl>(in);
    case Op::LsrReg:
      return pick_shift<Shift::Lsr>(in);
    case Op::AsrReg:
      return pick_shift<Shift::Asr>(in);
    case Op::RorReg:
      return pick_shift<Shift::Ror>(in);
    case Op::MovPc:
      return mov_pc;
    case Op::AddPc:
      return add_pc;
    case Op::Adr:
      return adr;
    case Op::Movt:
      return movt;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
