// Data processing: the 16-bit forms, the 32-bit modified and plain immediates, shifted
// registers (RRX included) and register-controlled shifts, flag-setting or not.
#include "generators.hpp"

namespace velmor::oracle {

namespace {

std::uint16_t h(std::uint32_t value) {
  return static_cast<std::uint16_t>(value);
}

// A data register for a field of four bits, or r0-r7 for three.
unsigned reg(Random& random) {
  return random.data_register();
}
unsigned low(Random& random) {
  return random.low_register();
}

// Ops of the modified-immediate and shifted-register encodings (bits 8:5 of the first
// halfword) with a destination and a first operand.
constexpr unsigned kAnd = 0, kBic = 1, kOrr = 2, kOrn = 3, kEor = 4, kAdd = 8, kAdc = 10, kSbc = 11,
                   kSub = 13, kRsb = 14;
constexpr unsigned kBinaryOps[] = {kAnd, kBic, kOrr, kOrn, kEor, kAdd, kAdc, kSbc, kSub, kRsb};
// The compare forms: Rd = 15 with S set (TST, TEQ, CMN, CMP).
constexpr unsigned kCompareOps[] = {kAnd, kEor, kAdd, kSub};

unsigned binary_op(Random& random) {
  return kBinaryOps[random.below(std::size(kBinaryOps))];
}
unsigned compare_op(Random& random) {
  return kCompareOps[random.below(std::size(kCompareOps))];
}

std::uint32_t modified_imm12(Random& random) {
  for (;;) {
    const std::uint32_t imm12 = random.bits(12);
    if (enc::valid_modified_immediate(imm12)) return imm12;
  }
}

// The first and second halfwords of a shifted-register operation.
enc::Wide shifted(unsigned op, bool s, unsigned rn, unsigned rd, unsigned type, unsigned imm5,
                  unsigned rm) {
  return {h(0xEA00 | op << 5 | (s ? 1 : 0) << 4 | rn),
          h((imm5 >> 2) << 12 | rd << 8 | (imm5 & 3) << 6 | type << 4 | rm)};
}

unsigned shift_amount(Random& random) {
  // RRX is ROR #0 and LSR/ASR #0 mean 32: give 0 a fair share.
  return random.percent(20) ? 0 : random.bits(5);
}

}  // namespace

void emit_data_processing_16(Random& random, Stream& s) {
  switch (random.below(8)) {
    case 0:  // LSL, LSR, ASR by an immediate (LSL #0 is MOVS)
      s.t16(h(random.below(3) << 11 | random.bits(5) << 6 | low(random) << 3 | low(random)));
      break;
    case 1:  // ADD, SUB of registers
      s.t16(h(0x1800 | random.bits(1) << 9 | low(random) << 6 | low(random) << 3 | low(random)));
      break;
    case 2:  // ADD, SUB of a 3-bit immediate
      s.t16(h(0x1C00 | random.bits(1) << 9 | random.bits(3) << 6 | low(random) << 3 | low(random)));
      break;
    case 3:  // MOV, CMP, ADD, SUB of an 8-bit immediate
      s.t16(h(0x2000 | random.bits(2) << 11 | low(random) << 8 | random.bits(8)));
      break;
    case 4:
    case 5:  // AND EOR LSL LSR ASR ADC SBC ROR TST RSB CMP CMN ORR MUL BIC MVN
      s.t16(h(0x4000 | random.bits(4) << 6 | low(random) << 3 | low(random)));
      break;
    case 6: {  // ADD, CMP, MOV with high registers
      const unsigned d = reg(random), m = reg(random);
      const unsigned op = random.below(3);
      if (op == 1 && d < 8 && m < 8) {
        s.t16(h(0x4280 | m << 3 | d));  // CMP of two low registers is the 16-bit form
        break;
      }
      s.t16(h(0x4400 | op << 8 | (d >> 3) << 7 | m << 3 | (d & 7)));
      break;
    }
    default:  // ADR
      s.t16(h(0xA000 | low(random) << 8 | random.bits(8)));
      break;
  }
}

void emit_modified_immediate(Random& random, Stream& s) {
  const std::uint32_t imm12 = modified_imm12(random);
  switch (random.below(6)) {
    case 0:  // TST, TEQ, CMN, CMP
      s.t32(enc::modified_immediate(compare_op(random), true, reg(random), 15, imm12));
      break;
    case 1:  // MOV, MVN
      s.t32(enc::modified_immediate(random.coin() ? kOrr : kOrn, random.coin(), 15, reg(random),
                                    imm12));
      break;
    case 2: {  // ADD, SUB with sp as the first operand
      s.t32(enc::modified_immediate(random.coin() ? kAdd : kSub, random.coin(), 13, reg(random),
                                    imm12));
      break;
    }
    default:
      s.t32(enc::modified_immediate(binary_op(random), random.coin(), reg(random), reg(random),
                                    imm12));
      break;
  }
}

void emit_plain_immediate(Random& random, Stream& s) {
  const std::uint32_t imm = random.bits(16);
  const unsigned rd = reg(random);
  switch (random.below(4)) {
    case 0:  // MOVW
      s.t32(enc::movw(rd, imm));
      break;
    case 1:  // MOVT
      s.t32(enc::movt(rd, imm));
      break;
    default: {  // ADDW, SUBW; sp and pc (ADR) as the first operand too
      const unsigned rn = random.percent(70) ? reg(random) : random.pick<unsigned>({13, 15});
      const unsigned op = random.coin() ? 0xF200 : 0xF2A0;
      s.t32(h(op | ((imm >> 11) & 1) << 10 | rn),
            h(((imm >> 8) & 7) << 12 | rd << 8 | (imm & 0xFF)));
      break;
    }
  }
}

void emit_shifted_register(Random& random, Stream& s) {
  const unsigned type = random.bits(2), imm5 = shift_amount(random);
  switch (random.below(5)) {
    case 0:
      s.t32(shifted(compare_op(random), true, reg(random), 15, type, imm5, reg(random)));
      break;
    case 1:  // MOV (LSL, LSR, ASR, ROR, RRX by an immediate), MVN
      s.t32(shifted(random.coin() ? kOrr : kOrn, random.coin(), 15, reg(random), type, imm5,
                    reg(random)));
      break;
    default:
      s.t32(shifted(binary_op(random), random.coin(), reg(random), reg(random), type, imm5,
                    reg(random)));
      break;
  }
}

void emit_register_shift(Random& random, Stream& s) {
  if (random.percent(30)) {  // the 16-bit LSL, LSR, ASR, ROR by a register
    const unsigned op = random.pick<unsigned>({2, 3, 4, 7});
    s.t16(h(0x4000 | op << 6 | low(random) << 3 | low(random)));
    return;
  }
  s.t32(h(0xFA00 | random.bits(2) << 5 | random.bits(1) << 4 | reg(random)),
        h(0xF000 | reg(random) << 8 | reg(random)));
}

void data_processing_16(Random& random, Stream& s) {
  seed_operands(random, s);
  switch (random.below(10)) {
    case 0: {  // ADD rd, sp, #imm8*4 and ADD/SUB sp, sp, #imm7*4 (sp stays word aligned)
      s.t16(h(0xA800 | low(random) << 8 | random.bits(8)));
      const std::uint16_t imm7 = h(random.bits(7));
      s.t16(h(0xB000 | imm7));
      s.t16(h(0xB080 | imm7));
      break;
    }
    default:
      emit_data_processing_16(random, s);
      break;
  }
}

void modified_immediate(Random& random, Stream& s) {
  seed_operands(random, s);
  emit_modified_immediate(random, s);
}

void plain_immediate(Random& random, Stream& s) {
  seed_operands(random, s);
  emit_plain_immediate(random, s);
}

void shifted_register(Random& random, Stream& s) {
  seed_operands(random, s);
  emit_shifted_register(random, s);
}

void register_shift(Random& random, Stream& s) {
  seed_operands(random, s);
  // Amounts at the edges: 0, 31, 32, 33 and beyond, with the ignored high bits random.
  const std::uint32_t amount = random.pick<std::uint32_t>({0, 1, 31, 32, 33, 255}) |
                               (random.coin() ? random.word() & ~0xFFu : 0);
  s.load_constant(random.data_register(), random.coin() ? amount : random.bits(8));
  emit_register_shift(random, s);
}

}  // namespace velmor::oracle
