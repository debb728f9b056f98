// Multiplies (32- and 64-bit results, accumulating) and the two divides.
#include "cpu/execute.hpp"
#include "cpu/multiply.hpp"

namespace velmor::cpu {
namespace {

// S is fixed when multiply_handler picks the handler, so no test for the flags is left to each
// run.
template <bool S>
void mul(CoreState& s, const Entry& e) {
  multiplies::multiply<S>(s, e);
  return next(s, e);
}

// Unsigned 32-bit arithmetic wraps, and the low word of a product is the same for signed and
// unsigned operands, so one handler does for both. The right side is read in full before rd is
// written, so rd may also be a source.
void mla(CoreState& s, const Entry& e) {
  s.r.r[e.in.rd] = s.r.r[e.in.ra] + s.r.r[e.in.rn] * s.r.r[e.in.rm];
  return next(s, e);
}

// The product is taken from ra, modulo 2^32: ra = 10, rn = 3, rm = 4 leaves 0xFFFFFFFE.
void mls(CoreState& s, const Entry& e) {
  s.r.r[e.in.rd] = s.r.r[e.in.ra] - s.r.r[e.in.rn] * s.r.r[e.in.rm];
  return next(s, e);
}

template <bool Signed, bool Accumulate>
void long_multiply(CoreState& s, const Entry& e) {
  multiplies::multiply_long<Signed, Accumulate>(s, e);
  return next(s, e);
}

template <bool Signed>
void divide(CoreState& s, const Entry& e) {
  const std::uint32_t n = s.r.r[e.in.rn], m = s.r.r[e.in.rm];
  std::uint32_t result;
  if (m == 0) {
    // The trap leaves before rd is written, so rd keeps its old value; with the trap off the
    // quotient is 0.
    if (s.config.divide_by_zero_trap) return raise_fault(s, e, FaultKind::DivideByZero);
    result = 0;
  } else if constexpr (Signed) {
    // INT_MIN / -1 overflows to INT_MIN.
    const auto sn = static_cast<std::int32_t>(n), sm = static_cast<std::int32_t>(m);
    // The overflowing pair is tested first because that division is undefined in C++. Other
    // quotients round toward zero: -7 / 2 gives -3.
    result = (n == 0x80000000u && sm == -1) ? n : static_cast<std::uint32_t>(sn / sm);
  } else {
    result = n / m;
  }
  s.r.r[e.in.rd] = result;
  return next(s, e);
}

}  // namespace

Handler multiply_handler(const Instruction& in) {
  switch (in.op) {
    case Op::Mul:
      return in.sets_flags() ? mul<true> : mul<false>;
    case Op::Mla:
      return mla;
    case Op::Mls:
      return mls;
    case Op::Umull:
      return long_multiply<false, false>;
    case Op::Smull:
      return long_multiply<true, false>;
    case Op::Umlal:
      return long_multiply<false, true>;
    case Op::Smlal:
      return long_multiply<true, true>;
    case Op::Sdiv:
      return divide<true>;
    case Op::Udiv:
      return divide<false>;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
