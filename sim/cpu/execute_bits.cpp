// Operations on the bits of one register: saturation, bit fields, counting and reversing,
// sign and zero extension.
#include <bit>

#include "cpu/arith.hpp"
#include "cpu/execute.hpp"

namespace velmor::cpu {
namespace {

// The operand is shifted first, then read as a signed 32-bit number and widened to 64 bits, so a
// negative input reaches either clamp helper still negative. in.imm carries the bit position to
// clamp at, and the helper reports through `saturated` whether it had to clamp.
template <bool Signed>
void saturate(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const std::uint32_t operand = shift_value(s.r.r[in.rn], in.shift, in.shift_amount, s.r.c);
  bool saturated = false;
  const std::int64_t value = static_cast<std::int32_t>(operand);
  s.r.r[in.rd] = Signed ? signed_saturate(value, in.imm, saturated)
                        : unsigned_saturate(value, in.imm, saturated);
  // Q is sticky: it is set here but not cleared when the value fits, so an earlier saturation
  // stays visible to the program.
  if (saturated) s.r.q = true;
  return next(s, e);
}

// Width 32 has its own case because shifting a 32-bit value by 32 is undefined in C++. A width of
// 5 gives 0x1F and a width of 0 gives an empty mask.
std::uint32_t field_mask(unsigned width) {
  return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

void bfi(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  // For width 8 at bit 4 the mask is 0xFF0: a source of 0xAB lands as 0xAB0 and the other bits of
  // rd survive.
  const std::uint32_t mask = field_mask(in.imm) << in.shift_amount;
  std::uint32_t& rd = s.r.r[in.rd];
  rd = (rd & ~mask) | ((s.r.r[in.rn] << in.shift_amount) & mask);
  return next(s, e);
}

void bfc(CoreState& s, const Entry& e) {
  s.r.r[e.in.rd] &= ~(field_mask(e.in.imm) << e.in.shift_amount);
  return next(s, e);
}

template <bool Signed>
void extract(CoreState& s, const Entry& e) {
  const Instruction& in = e.in;
  const std::uint32_t field = (s.r.r[in.rn] >> in.shift_amount) & field_mask(in.imm);
  if constexpr (Signed) {
    // The field's top bit is moved up to bit 31 so that the arithmetic shift back copies it
    // downwards. A 4-bit field 0xA becomes 0xA0000000, then 0xFFFFFFFA. The width must be at least
    // 1, or `up` would be 32.
    const unsigned up = 32 - in.imm;
    s.r.r[in.rd] = static_cast<std::uint32_t>(static_cast<std::int32_t>(field << up) >> up);
  } else {
    s.r.r[in.rd] = field;
  }
  return next(s, e);
}

// Swaps neighbouring bits, then pairs, then nibbles, which reverses each byte in place; the byte
// swap then reverses the order of the bytes. An input of 1 goes through 2, 8 and 0x80 to
// 0x80000000.
std::uint32_t reverse_bits(std::uint32_t v) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  return __builtin_bswap32(v);
}

enum class Unary { Clz, Rbit, Rev, Rev16, Revsh };

template <Unary U>
void unary(CoreState& s, const Entry& e) {
  const std::uint32_t m = s.r.r[e.in.rm];
  std::uint32_t result;
  switch (U) {
    case Unary::Clz:
      // countl_zero is defined for zero and gives 32.
      result = static_cast<std::uint32_t>(std::countl_zero(m));
      break;
    case Unary::Rbit:
      result = reverse_bits(m);
      break;
    case Unary::Rev:
      result = __builtin_bswap32(m);
      break;
    case Unary::Rev16:
      // Swaps the bytes within each halfword separately: 0x11223344 becomes 0x22114433.
      result = ((m >> 8) & 0x00FF00FFu) | ((m & 0x00FF00FFu) << 8);
      break;
    // Revsh: the low two bytes are swapped and the result is sign-extended, while the upper half
    // of the operand is ignored. 0x1280 becomes 0x8012, then 0xFFFF8012.
    default:
      result = static_cast<std::uint32_t>(
          static_cast<std::int16_t>(static_cast<std::uint16_t>((m & 0xFF) << 8 | (m >> 8 & 0xFF))));
      break;
  }
  s.r.r[e.in.rd] = result;
  return next(s, e);
}

template <unsigned Bits, bool Signed>
void extend(CoreState& s, const Entry& e) {
  // The rotation comes before the narrowing, so it chooses which byte or halfword is extended.
  // 0x00800000 rotated by 16 is 0x80, which the signed byte form turns into 0xFFFFFF80.
  const std::uint32_t m = std::rotr(s.r.r[e.in.rm], e.in.shift_amount);
  std::uint32_t result;
  if constexpr (Bits == 8) {
    result = Signed ? static_cast<std::uint32_t>(static_cast<std::int8_t>(m)) : (m & 0xFF);
  } else {
    result = Signed ? static_cast<std::uint32_t>(static_cast<std::int16_t>(m)) : (m & 0xFFFF);
  }
  s.r.r[e.in.rd] = result;
  return next(s, e);
}

}  // namespace

// Chooses the template instance from the operation, so the handlers need no test of it when they
// run. An operation of another family gives nullptr.
Handler bit_operation_handler(const Instruction& in) {
  switch (in.op) {
    case Op::Ssat:
      return saturate<true>;
    case Op::Usat:
      return saturate<false>;
    case Op::Bfi:
      return bfi;
    case Op::Bfc:
      return bfc;
    case Op::Ubfx:
      return extract<false>;
    case Op::Sbfx:
      return extract<true>;
    case Op::Clz:
      return unary<Unary::Clz>;
    case Op::Rbit:
      return unary<Unary::Rbit>;
    case Op::Rev:
      return unary<Unary::Rev>;
    case Op::Rev16:
      return unary<Unary::Rev16>;
    case Op::Revsh:
      return unary<Unary::Revsh>;
    case Op::Sxtb:
      return extend<8, true>;
    case Op::Sxth:
      return extend<16, true>;
    case Op::Uxtb:
      return extend<8, false>;
    case Op::Uxth:
      return extend<16, false>;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
