// The arithmetic and logical operations of data processing, shared by their handlers
// (execute_data.cpp) and the entries that run two of them (execute_data_pairs.cpp): an
// operation on its two operands, with the flags it sets, written to the registers.
#pragma once
#include <cstdint>

#include "cpu/arith.hpp"
#include "cpu/core_state.hpp"

namespace velmor::cpu::data_processing {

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

// The operation of the entry `e`, on rn and its immediate.
template <Alu A, bool S, Carry K = Carry::Keep>
inline void on_immediate(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  alu<A, S, K == Carry::Keep>(s, in, s.r.r[in.rn], in.imm, K == Carry::Set);
}

// The operation of the entry `e`, on rn and rm shifted.
template <Alu A, bool S, Operand O>
inline void on_register(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const Shifted b = shifted_operand<O>(s.r.r[in.rm], in.shift_amount, s.r.c);
  alu<A, S, O == Operand::Plain>(s, in, s.r.r[in.rn], b.value, b.carry);
}

}  // namespace velmor::cpu::data_processing
