// The arithmetic of the architecture's pseudocode: shifts with their carry out, AddWithCarry,
// the condition codes, saturation.
#pragma once
#include <cstdint>

#include "cpu/decode.hpp"
#include "cpu/registers.hpp"

namespace velmor::cpu {

struct Shifted {
  std::uint32_t value;
  bool carry;
};

// Shift_C for any amount (a register-specified one may be up to 255); amount 0 keeps the value
// and the carry. RRX takes amount 1.
inline Shifted shift_c(std::uint32_t value, Shift type, unsigned amount, bool carry_in) {
  if (amount == 0) return {value, carry_in};
  switch (type) {
    case Shift::Lsl:
      if (amount < 32) return {value << amount, ((value >> (32 - amount)) & 1) != 0};
      return {0, amount == 32 && (value & 1)};
    case Shift::Lsr:
      if (amount < 32) return {value >> amount, ((value >> (amount - 1)) & 1) != 0};
      return {0, amount == 32 && (value >> 31)};
    case Shift::Asr: {
      const auto sv = static_cast<std::int32_t>(value);
      if (amount < 32) {
        return {static_cast<std::uint32_t>(sv >> amount), ((value >> (amount - 1)) & 1) != 0};
      }
      return {static_cast<std::uint32_t>(sv >> 31), (value >> 31) != 0};
    }
    case Shift::Ror: {
      const unsigned n = amount & 31;
      const std::uint32_t result = n == 0 ? value : (value >> n | value << (32 - n));
      return {result, (result >> 31) != 0};
    }
    case Shift::Rrx:
      return {(carry_in ? 0x80000000u : 0) | value >> 1, (value & 1) != 0};
  }
  return {value, carry_in};
}

inline std::uint32_t shift_value(std::uint32_t value, Shift type, unsigned amount, bool carry_in) {
  return shift_c(value, type, amount, carry_in).value;
}

struct Sum {
  std::uint32_t value;
  bool carry, overflow;
};

inline Sum add_with_carry(std::uint32_t x, std::uint32_t y, bool carry_in) {
  const std::uint64_t unsigned_sum = std::uint64_t{x} + y + (carry_in ? 1 : 0);
  const auto result = static_cast<std::uint32_t>(unsigned_sum);
  return {result, (unsigned_sum >> 32) != 0, (((x ^ result) & (y ^ result)) >> 31) != 0};
}

// The N, Z, C and V flags of a sum, set in `r`; its value.
inline std::uint32_t set_flags_of(const Sum& sum, Registers& r) {
  r.n = sum.value >> 31;
  r.z = sum.value == 0;
  r.c = sum.carry;
  r.v = sum.overflow;
  return sum.value;
}

// x + y and x - y with the APSR flags they set, written straight into `r`. On x86-64 the host's
// own flags of one addition or subtraction are the ARM ones (the ARM carry of a subtraction is
// the host's "no borrow").
inline std::uint32_t add_setting_flags(std::uint32_t x, std::uint32_t y, Registers& r) {
#if defined(__x86_64__)
  asm("addl %[y], %[x]\n\tsets %[n]\n\tsetz %[z]\n\tsetc %[c]\n\tseto %[v]"
      : [x] "+r"(x), [n] "=m"(r.n), [z] "=m"(r.z), [c] "=m"(r.c), [v] "=m"(r.v)
      : [y] "r"(y)
      : "cc");
  return x;
#else
  return set_flags_of(add_with_carry(x, y, false), r);
#endif
}

inline std::uint32_t subtract_setting_flags(std::uint32_t x, std::uint32_t y, Registers& r) {
#if defined(__x86_64__)
  asm("subl %[y], %[x]\n\tsets %[n]\n\tsetz %[z]\n\tsetnc %[c]\n\tseto %[v]"
      : [x] "+r"(x), [n] "=m"(r.n), [z] "=m"(r.z), [c] "=m"(r.c), [v] "=m"(r.v)
      : [y] "r"(y)
      : "cc");
  return x;
#else
  return set_flags_of(add_with_carry(x, ~y, true), r);
#endif
}

// x + y + C and x - y - NOT(C) (ADCS, SBCS) the same way: the host's carry in is C for the
// addition and NOT(C) for its subtract-with-borrow.
inline std::uint32_t add_carry_setting_flags(std::uint32_t x, std::uint32_t y, Registers& r) {
#if defined(__x86_64__)
  const std::uint32_t carry_in = r.c;
  asm("btl $0, %[cin]\n\tadcl %[y], %[x]\n\tsets %[n]\n\tsetz %[z]\n\tsetc %[c]\n\tseto %[v]"
      : [x] "+r"(x), [n] "=m"(r.n), [z] "=m"(r.z), [c] "=m"(r.c), [v] "=m"(r.v)
      : [y] "r"(y), [cin] "r"(carry_in)
      : "cc");
  return x;
#else
  return set_flags_of(add_with_carry(x, y, r.c), r);
#endif
}

inline std::uint32_t subtract_carry_setting_flags(std::uint32_t x, std::uint32_t y, Registers& r) {
#if defined(__x86_64__)
  const std::uint32_t carry_in = r.c;
  asm("cmpl $1, %[cin]\n\tsbbl %[y], %[x]\n\tsets %[n]\n\tsetz %[z]\n\tsetnc %[c]\n\tseto %[v]"
      : [x] "+r"(x), [n] "=m"(r.n), [z] "=m"(r.z), [c] "=m"(r.c), [v] "=m"(r.v)
      : [y] "r"(y), [cin] "r"(carry_in)
      : "cc");
  return x;
#else
  return set_flags_of(add_with_carry(x, ~y, r.c), r);
#endif
}

inline bool condition_passed(Condition cond, const Registers& r) {
  switch (cond) {
    case Condition::Eq:
      return r.z;
    case Condition::Ne:
      return !r.z;
    case Condition::Cs:
      return r.c;
    case Condition::Cc:
      return !r.c;
    case Condition::Mi:
      return r.n;
    case Condition::Pl:
      return !r.n;
    case Condition::Vs:
      return r.v;
    case Condition::Vc:
      return !r.v;
    case Condition::Hi:
      return r.c && !r.z;
    case Condition::Ls:
      return !r.c || r.z;
    case Condition::Ge:
      return r.n == r.v;
    case Condition::Lt:
      return r.n != r.v;
    case Condition::Gt:
      return !r.z && r.n == r.v;
    case Condition::Le:
      return r.z || r.n != r.v;
    default:
      return true;
  }
}

// SignedSatQ / UnsignedSatQ to `bits` bits.
inline std::uint32_t signed_saturate(std::int64_t value, unsigned bits, bool& saturated) {
  const std::int64_t max = (std::int64_t{1} << (bits - 1)) - 1, min = -max - 1;
  saturated = value > max || value < min;
  return static_cast<std::uint32_t>(value > max ? max : value < min ? min : value);
}
inline std::uint32_t unsigned_saturate(std::int64_t value, unsigned bits, bool& saturated) {
  const std::int64_t max = (std::int64_t{1} << bits) - 1;
  saturated = value > max || value < 0;
  return static_cast<std::uint32_t>(value > max ? max : value < 0 ? 0 : value);
}

}  // namespace velmor::cpu
