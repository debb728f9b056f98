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

// KeepsCarry: a logical operation whose second operand has no carry out leaves C alone.
template <Alu A, bool S, bool KeepsCarry = false>
inline void alu(CoreState& s, const Instruction& in, std::uint32_t a, std::uint32_t b,
                bool shifter_carry) {
  std::uint32_t result;
  if constexpr (is_logical(A)) {
    result = logical<A>(a, b);
    if constexpr (S) {
      set_nz(s, result);
      if constexpr (!KeepsCarry) s.r.c = shifter_carry;
    }
  } else if constexpr (!S && (A == Alu::Add || A == Alu::Sub || A == Alu::Rsb)) {
    result = A == Alu::Add ? a + b : A == Alu::Sub ? a - b : b - a;
  } else if constexpr (A == Alu::Add || A == Alu::Cmn) {
    result = add_setting_flags(a, b, s.r);
  } else if constexpr (A == Alu::Sub || A == Alu::Cmp) {
    result = subtract_setting_flags(a, b, s.r);
  } else if constexpr (A == Alu::Rsb) {
    result = subtract_setting_flags(b, a, s.r);
  } else if constexpr (S && A == Alu::Adc) {
    result = add_carry_setting_flags(a, b, s.r);
  } else if constexpr (S && A == Alu::Sbc) {
    result = subtract_carry_setting_flags(a, b, s.r);
  } else {
    const Sum sum = arithmetic<A>(a, b, s.r.c);
    result = sum.value;
    if constexpr (S) set_nzcv(s, result, sum.carry, sum.overflow);
  }
  if constexpr (writes_result(A)) s.r.r[in.rd] = result;
}

// The carry out of an immediate (ThumbExpandImm) for the logical operations that set flags:
// none (C kept), or known when decoded.
enum class Carry : std::uint8_t { Keep, Clear, Set };

template <Alu A, bool S, Carry K = Carry::Keep>
void alu_imm(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  alu<A, S, K == Carry::Keep>(s, in, s.r.r[in.rn], in.imm, K == Carry::Set);
  return next(s, e);
}

// The second operand: rm as it is, or shifted by an immediate amount (1-31; LSR and ASR by 32
// on their own; RRX: 1).
enum class Operand : std::uint8_t { Plain, Lsl, Lsr, Lsr32, Asr, Asr32, Ror, Rrx };

template <Operand O>
inline Shifted shifted_operand(std::uint32_t m, unsigned n, bool carry) {
  switch (O) {
    case Operand::Plain:
      return {m, carry};
    case Operand::Lsl:
      return {m << n, ((m >> (32 - n)) & 1) != 0};
    case Operand::Lsr:
      return {m >> n, ((m >> (n - 1)) & 1) != 0};
    case Operand::Lsr32:
      return {0, (m >> 31) != 0};
    case Operand::Asr:
      return {static_cast<std::uint32_t>(static_cast<std::int32_t>(m) >> n),
              ((m >> (n - 1)) & 1) != 0};
    case Operand::Asr32:
      return {static_cast<std::uint32_t>(static_cast<std::int32_t>(m) >> 31), (m >> 31) != 0};
    case Operand::Ror: {
      const std::uint32_t value = m >> n | m << (32 - n);
      return {value, (value >> 31) != 0};
    }
    default:
      return {(carry ? 0x80000000u : 0) | m >> 1, (m & 1) != 0};  // Rrx
  }
}

template <Alu A, bool S, Operand O>
void alu_reg(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const Shifted b = shifted_operand<O>(s.r.r[in.rm], in.shift_amount, s.r.c);
  alu<A, S, O == Operand::Plain>(s, in, s.r.r[in.rn], b.value, b.carry);
  return next(s, e);
}

template <Shift T, bool S>
void shift_by_register(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const Shifted result = shift_c(s.r.r[in.rn], T, s.r.r[in.rm] & 0xFF, s.r.c);
  s.r.r[in.rd] = result.value;
  if constexpr (S) {
    set_nz(s, result.value);
    s.r.c = result.carry;
  }
  return next(s, e);
}

void mov_pc(CoreState& s, const Entry& e) {
  return branch_to(s, e, s.r.r[e.in.rm]);
}
// r[15] reads as PC + 4 here (the block sets it before an instruction that reads the PC).
void add_pc(CoreState& s, const Entry& e) {
  return branch_to(s, e, s.r.r[15] + s.r.r[e.in.rm]);
}
void adr(CoreState& s, const Entry& e) {
  s.r.r[e.in.rd] = e.in.literal_address(e.pc);
  return next(s, e);
}
void movt(CoreState& s, const Entry& e) {
  std::uint32_t& rd = s.r.r[e.in.rd];
  rd = (rd & 0xFFFF) | e.in.imm << 16;
  return next(s, e);
}

template <Alu A, bool S>
Handler pick_operand(const Instruction& in) {
  if (in.shift_amount == 0) return alu_reg<A, S, Operand::Plain>;  // LSL #0
  switch (in.shift) {
    case Shift::Lsl:
      return alu_reg<A, S, Operand::Lsl>;
    case Shift::Lsr:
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
  if (!is_logical(A) || !in.has(inst_flag::kCarryKnown)) return alu_imm<A, true>;
  return in.has(inst_flag::kCarrySet) ? alu_imm<A, true, Carry::Set>
                                      : alu_imm<A, true, Carry::Clear>;
}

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
