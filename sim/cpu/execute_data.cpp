// Data processing: the sixteen operations on an immediate or a shifted register, register
// shifts, the PC as destination of MOV and ADD, ADR and MOVT.
#include "cpu/arith.hpp"
#include "cpu/execute.hpp"

namespace velmor::cpu {
namespace {

enum class Alu : std::uint8_t {
  And,
  Bic,
  Orr,
  Orn,
  Eor,
  Add,
  Adc,
  Sub,
  Sbc,
  Rsb,
  Mov,
  Mvn,
  Tst,
  Teq,
  Cmp,
  Cmn
};

constexpr bool is_logical(Alu a) {
  return a == Alu::And || a == Alu::Bic || a == Alu::Orr || a == Alu::Orn || a == Alu::Eor ||
         a == Alu::Mov || a == Alu::Mvn || a == Alu::Tst || a == Alu::Teq;
}
constexpr bool writes_result(Alu a) {
  return a != Alu::Tst && a != Alu::Teq && a != Alu::Cmp && a != Alu::Cmn;
}

template <Alu A>
constexpr std::uint32_t logical(std::uint32_t a, std::uint32_t b) {
  switch (A) {
    case Alu::And:
    case Alu::Tst:
      return a & b;
    case Alu::Bic:
      return a & ~b;
    case Alu::Orr:
      return a | b;
    case Alu::Orn:
      return a | ~b;
    case Alu::Eor:
    case Alu::Teq:
      return a ^ b;
    case Alu::Mov:
      return b;
    default:
      return ~b;  // Mvn
  }
}

template <Alu A>
inline Sum arithmetic(std::uint32_t a, std::uint32_t b, bool carry) {
  switch (A) {
    case Alu::Add:
    case Alu::Cmn:
      return add_with_carry(a, b, false);
    case Alu::Adc:
      return add_with_carry(a, b, carry);
    case Alu::Sub:
    case Alu::Cmp:
      return add_with_carry(a, ~b, true);
    case Alu::Sbc:
      return add_with_carry(a, ~b, carry);
    default:
      return add_with_carry(~a, b, true);  // Rsb
  }
}

template <Alu A, bool S>
inline void alu(CoreState& s, const Instruction& in, std::uint32_t a, std::uint32_t b,
                bool shifter_carry) {
  std::uint32_t result;
  if constexpr (is_logical(A)) {
    result = logical<A>(a, b);
    if constexpr (S) {
      set_nz(s, result);
      s.r.c = shifter_carry;
    }
  } else if constexpr (!S && (A == Alu::Add || A == Alu::Sub || A == Alu::Rsb)) {
    result = A == Alu::Add ? a + b : A == Alu::Sub ? a - b : b - a;
  } else {
    const Sum sum = arithmetic<A>(a, b, s.r.c);
    result = sum.value;
    if constexpr (S) {
      set_nz(s, result);
      s.r.c = sum.carry;
      s.r.v = sum.overflow;
    }
  }
  if constexpr (writes_result(A)) s.r.r[in.rd] = result;
}

template <Alu A, bool S>
std::uint8_t alu_imm(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  bool carry = false;
  if constexpr (S && is_logical(A)) {
    carry = in.has(inst_flag::kCarryKnown) ? in.has(inst_flag::kCarrySet) : s.r.c;
  }
  alu<A, S>(s, in, s.r.r[in.rn], in.imm, carry);
  return 1;
}

template <Alu A, bool S, bool Plain>
std::uint8_t alu_reg(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  if constexpr (Plain) {
    alu<A, S>(s, in, s.r.r[in.rn], s.r.r[in.rm], s.r.c);
  } else {
    const Shifted b = shift_c(s.r.r[in.rm], in.shift, in.shift_amount, s.r.c);
    alu<A, S>(s, in, s.r.r[in.rn], b.value, b.carry);
  }
  return 1;
}

template <Shift T, bool S>
std::uint8_t shift_by_register(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const Shifted result = shift_c(s.r.r[in.rn], T, s.r.r[in.rm] & 0xFF, s.r.c);
  s.r.r[in.rd] = result.value;
  if constexpr (S) {
    set_nz(s, result.value);
    s.r.c = result.carry;
  }
  return 1;
}

std::uint8_t mov_pc(CoreState& s, const Entry& e) {
  return branch_to(s, s.r.r[e.in.rm]);
}
// r[15] reads as PC + 4 here (the block sets it before an instruction that reads the PC).
std::uint8_t add_pc(CoreState& s, const Entry& e) {
  return branch_to(s, s.r.r[15] + s.r.r[e.in.rm]);
}
std::uint8_t adr(CoreState& s, const Entry& e) {
  s.r.r[e.in.rd] = e.in.literal_address(e.pc);
  return 1;
}
std::uint8_t movt(CoreState& s, const Entry& e) {
  std::uint32_t& rd = s.r.r[e.in.rd];
  rd = (rd & 0xFFFF) | e.in.imm << 16;
  return 1;
}

template <Alu A>
Handler pick(const Instruction& in, bool immediate) {
  const bool plain = in.shift == Shift::Lsl && in.shift_amount == 0;
  if (immediate) return in.sets_flags() ? alu_imm<A, true> : alu_imm<A, false>;
  if (in.sets_flags()) return plain ? alu_reg<A, true, true> : alu_reg<A, true, false>;
  return plain ? alu_reg<A, false, true> : alu_reg<A, false, false>;
}

template <Shift T>
Handler pick_shift(const Instruction& in) {
  return in.sets_flags() ? shift_by_register<T, true> : shift_by_register<T, false>;
}

}  // namespace

Handler data_processing_handler(const Instruction& in) {
  if (in.op <= Op::CmnReg) {
    const bool immediate = in.op <= Op::CmnImm;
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
