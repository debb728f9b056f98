// Multiply and divide, saturation, bit fields, extends and the bit-order instructions
// (CLZ, RBIT, REV, REV16, REVSH).
#include "generators.hpp"

namespace velmor::oracle {

namespace {

std::uint16_t h(std::uint32_t value) {
  return static_cast<std::uint16_t>(value);
}
unsigned reg(Random& random) {
  return random.data_register();
}
unsigned low(Random& random) {
  return random.low_register();
}

}  // namespace

void emit_multiply_divide(Random& random, Stream& s) {
  const unsigned rd = reg(random), rn = reg(random), rm = reg(random);
  switch (random.below(7)) {
    case 0: {  // MULS (16-bit): rdm = rn * rdm
      s.t16(h(0x4340 | low(random) << 3 | low(random)));
      break;
    }
    case 1:  // MUL (MLA with Ra = 15), MLA, MLS
    case 2: {
      const unsigned op = random.below(3);
      const unsigned ra = op == 0 ? 15 : reg(random);
      s.t32(h(0xFB00 | rn), h(ra << 12 | rd << 8 | (op == 2 ? 1 : 0) << 4 | rm));
      break;
    }
    case 3:
    case 4: {  // SMULL, UMULL, SMLAL, UMLAL: RdLo and RdHi differ
      const unsigned op1 = random.pick<unsigned>({0, 2, 4, 6});
      unsigned hi = reg(random);
      while (hi == rd) hi = reg(random);
      s.t32(h(0xFB80 | op1 << 4 | rn), h(rd << 12 | hi << 8 | rm));
      break;
    }
    default:  // SDIV, UDIV
      s.t32(h(0xFB90 | (random.coin() ? 0x20 : 0) | rn), h(0xF0F0 | rd << 8 | rm));
      break;
  }
}

void emit_saturate_bitfield(Random& random, Stream& s) {
  const unsigned rd = reg(random), rn = reg(random);
  const unsigned lsb = random.bits(5);
  const auto lsb_fields = [](unsigned value) { return (value >> 2) << 12 | (value & 3) << 6; };
  switch (random.below(5)) {
    case 0:
    case 1: {  // SSAT, USAT with LSL #n or ASR #n (ASR #0 would be SSAT16/USAT16)
      const bool asr = random.coin();
      const unsigned amount = asr ? 1 + random.below(31) : lsb;
      const bool signed_sat = random.coin();
      s.t32(h((signed_sat ? 0xF300 : 0xF380) | (asr ? 0x20 : 0) | rn),
            h(rd << 8 | lsb_fields(amount) | random.bits(5)));
      break;
    }
    case 2: {  // BFI, BFC (Rn = 15): msb >= lsb
      const unsigned msb = lsb + random.below(32 - lsb);
      s.t32(h(0xF360 | (random.percent(25) ? 15 : rn)), h(rd << 8 | lsb_fields(lsb) | msb));
      break;
    }
    default: {  // SBFX, UBFX: lsb + width <= 32
      const unsigned widthm1 = random.below(32 - lsb);
      s.t32(h((random.coin() ? 0xF340 : 0xF3C0) | rn), h(rd << 8 | lsb_fields(lsb) | widthm1));
      break;
    }
  }
}

void emit_extend_reverse(Random& random, Stream& s) {
  switch (random.below(5)) {
    case 0:  // SXTH, SXTB, UXTH, UXTB (16-bit)
      s.t16(h(0xB200 | random.bits(2) << 6 | low(random) << 3 | low(random)));
      break;
    case 1: {  // REV, REV16, REVSH (16-bit)
      const unsigned op = random.pick<unsigned>({0, 1, 3});
      s.t16(h(0xBA00 | op << 6 | low(random) << 3 | low(random)));
      break;
    }
    case 2: {  // SXTH, UXTH, SXTB, UXTB (32-bit) with a rotation
      const unsigned op = random.pick<unsigned>({0xFA0F, 0xFA1F, 0xFA4F, 0xFA5F});
      s.t32(h(op), h(0xF080 | reg(random) << 8 | random.bits(2) << 4 | reg(random)));
      break;
    }
    default: {  // REV, REV16, RBIT, REVSH, CLZ (32-bit): Rm in both fields
      const unsigned rm = reg(random);
      const bool clz = random.percent(25);
      s.t32(h((clz ? 0xFAB0 : 0xFA90) | rm),
            h(0xF080 | reg(random) << 8 | (clz ? 0 : random.bits(2)) << 4 | rm));
      break;
    }
  }
}

void multiply_divide(Random& random, Stream& s) {
  seed_operands(random, s);
  // Division by zero (the result is 0 without DIV_0_TRP) and INT_MIN / -1.
  if (random.percent(15)) s.load_constant(reg(random), random.pick<std::uint32_t>({0, 0xFFFFFFFF}));
  emit_multiply_divide(random, s);
}

// The two halves of a 64-bit sum as compilers emit them: ADDS of the low words, then ADC of
// the high ones, often of the sum just made (the core runs the pair as one entry).
void wide_sums(Random& random, Stream& s) {
  seed_operands(random, s);
  const unsigned rd = random.low_register();
  s.t16(h(0x1800 | random.low_register() << 6 | random.low_register() << 3 | rd));  // ADDS
  const unsigned rn = random.coin() ? rd : reg(random);
  s.t32(h(0xF140 | rn), h(reg(random) << 8 | random.bits(8)));  // ADC.W rd2, rn, #imm8
}

void saturate_bitfield(Random& random, Stream& s) {
  seed_operands(random, s);
  emit_saturate_bitfield(random, s);
}

void extend_reverse(Random& random, Stream& s) {
  seed_operands(random, s);
  emit_extend_reverse(random, s);
}

}  // namespace velmor::oracle
