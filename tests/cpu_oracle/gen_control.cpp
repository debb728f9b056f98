// Branches (always forward, over code the taken branch skips), table branches and IT blocks.
#include "generators.hpp"

namespace velmor::oracle {

namespace {

std::uint16_t h(std::uint32_t value) {
  return static_cast<std::uint16_t>(value);
}
unsigned reg(Random& random) {
  return random.data_register();
}

// Targets stay below 0x10000, so one MOVW (4 bytes) loads one.
constexpr std::uint32_t kMovwSize = 4;

// Branches that leave through the stack: the target is pushed, then popped into pc.
void branch_through_stack(Random& random, Stream& s, const Stream& skipped) {
  point_stack_into_sram(random, s, reg(random));
  switch (random.below(3)) {
    case 0: {  // PUSH {list, r7}, POP {list, pc}
      const std::uint16_t list = h(random.bits(7));
      const std::uint32_t target = s.here() + kMovwSize + 4 + skipped.size();
      s.load_constant(7, target | 1);
      s.t16(h(0xB480 | list));
      s.t16(h(0xBD00 | list));
      break;
    }
    case 1: {  // PUSH.W {list, r12}, POP.W {list, pc}
      const std::uint16_t list = h(random.bits(12) | 1u << random.below(12));
      const std::uint32_t target = s.here() + kMovwSize + 8 + skipped.size();
      s.load_constant(12, target | 1);
      s.t32(0xE92D, h(0x1000 | list));
      s.t32(0xE8BD, h(0x8000 | list));
      break;
    }
    default: {  // STR rt, [sp, #-4]!, LDR pc, [sp], #4
      const unsigned rt = reg(random);
      const std::uint32_t target = s.here() + kMovwSize + 8 + skipped.size();
      s.load_constant(rt, target | 1);
      s.t32(0xF84D, h(rt << 12 | 0x0D04));
      s.t32(0xF85D, 0xFB04);
      break;
    }
  }
}

// CMP rn, rm, CMP rn, #imm or TST rn, rm on low registers.
void compare_low(Random& random, Stream& s) {
  const unsigned rn = random.low_register(), rm = random.low_register();
  switch (random.below(3)) {
    case 0:
      s.t16(h(0x4280 | rm << 3 | rn));
      break;
    case 1:
      s.t16(h(0x2800 | rn << 8 | random.bits(8)));
      break;
    default:
      s.t16(h(0x4200 | rm << 3 | rn));
      break;
  }
}

// The IT mask of a block of `length` instructions: each after the first is Then or Else at
// random (AL allows Then only).
unsigned it_mask(Random& random, unsigned firstcond, unsigned length) {
  unsigned mask = 1u << (4 - length);
  for (unsigned n = 1; n < length; ++n) {
    const bool then = firstcond == 14 || random.coin();
    const unsigned bit = then ? (firstcond & 1) : (~firstcond & 1);
    mask |= bit << (4 - n);
  }
  return mask;
}

void emit_it_body(Random& random, Stream& s) {
  switch (random.below(9)) {
    case 0:
      emit_data_processing_16(random, s);
      break;
    case 1:
      emit_modified_immediate(random, s);
      break;
    case 2:
      emit_shifted_register(random, s);
      break;
    case 3:
      emit_register_shift(random, s);
      break;
    case 4:
      emit_plain_immediate(random, s);
      break;
    case 5:
      emit_multiply_divide(random, s);
      break;
    case 6:
      emit_saturate_bitfield(random, s);
      break;
    case 7:
      emit_extend_reverse(random, s);
      break;
    default:
      emit_stack_access(random, s);
      break;
  }
}

}  // namespace

void branches(Random& random, Stream& s) {
  seed_operands(random, s);
  const Stream skipped = skipped_code(random);
  const auto size = static_cast<std::int32_t>(skipped.size());
  const unsigned cond = random.below(enc::kConditions);
  switch (random.below(12)) {
    case 0:
      s.t16(enc::b_t1(cond, size - 2));
      break;
    case 10:  // CMP or TST, then B<c> (one entry of the core)
      compare_low(random, s);
      s.t16(enc::b_t1(cond, size - 2));
      break;
    case 11: {  // CMP, then SBCS: a comparison of 64-bit values, then B<c> or not
      compare_low(random, s);
      const unsigned rd = reg(random), rn = reg(random), rm = reg(random);
      if (random.coin()) {
        s.t16(h(0x4180 | random.low_register() << 3 | random.low_register()));  // SBCS rdn, rm
      } else {
        s.t32(h(0xEB70 | rn), h(rd << 8 | rm));  // SBCS.W rd, rn, rm
      }
      if (random.coin()) s.t16(enc::b_t1(cond, size - 2));
      break;
    }
    case 1:
      s.t16(enc::b_t2(size - 2));
      break;
    case 2:
      s.t32(enc::b_t3(cond, size));
      break;
    case 3:
      s.t32(enc::b_t4(size));
      break;
    case 4:
      s.t32(enc::b_t4(size, true));
      break;   // BL
    case 5: {  // CBZ, CBNZ
      const unsigned rn = random.low_register();
      s.load_constant(rn, random.coin() ? 0 : random.operand());
      s.t16(enc::cbz(random.coin(), rn, static_cast<std::uint32_t>(size - 2)));
      break;
    }
    case 6: {  // BX, BLX
      const unsigned rm = reg(random);
      s.load_constant(rm, (s.here() + kMovwSize + 2 + skipped.size()) | 1);
      s.t16(h(0x4700 | (random.coin() ? 0x80 : 0) | rm << 3));
      break;
    }
    case 7: {  // MOV pc, rm (bit 0 of the value is ignored)
      const unsigned rm = reg(random);
      s.load_constant(rm, (s.here() + kMovwSize + 2 + skipped.size()) | random.bits(1));
      s.t16(h(0x4687 | rm << 3));
      break;
    }
    case 8: {  // ADD pc, rm
      const unsigned rm = reg(random);
      const std::uint32_t add_at = s.here() + kMovwSize;
      s.load_constant(rm, add_at + 2 + skipped.size() - (add_at + 4));
      s.t16(h(0x4487 | rm << 3));
      break;
    }
    default:
      branch_through_stack(random, s, skipped);
      break;
  }
  s.append(skipped);
}

void table_branch(Random& random, Stream& s) {
  const unsigned entries = 1 + random.below(6);
  const bool halfwords = random.coin(), pc_base = random.coin();
  const unsigned rm = reg(random);
  unsigned rn = 15;
  while (!pc_base && (rn == 15 || rn == rm)) rn = reg(random);
  Stream landing(0);
  const unsigned landing_count = 1 + random.below(6);
  for (unsigned n = 0; n < landing_count; ++n) emit_data_processing_16(random, landing);

  const std::uint32_t tb_at = s.here() + kMovwSize + (pc_base ? 0 : kMovwSize);
  const std::uint32_t table = tb_at + 4;
  const std::uint32_t table_size = (entries * (halfwords ? 2 : 1) + 1) & ~1u;
  const std::uint32_t landing_at = table + table_size;
  s.load_constant(rm, random.below(entries));
  if (!pc_base) s.load_constant(rn, table);
  s.t32(h(0xE8D0 | rn), h(0xF000 | (halfwords ? 0x10 : 0) | rm));
  for (unsigned n = 0; n < entries; ++n) {
    const std::uint32_t target = landing_at + 2 * random.below(landing_count);
    const std::uint32_t entry = (target - table) / 2;
    if (halfwords) {
      s.data16(h(entry));
    } else {
      s.data8(static_cast<std::uint8_t>(entry));
    }
  }
  if (!halfwords && entries % 2) s.data8(0);
  s.append(landing);
}

void it_blocks(Random& random, Stream& s) {
  seed_operands(random, s);
  if (random.coin()) s.randomize_flags(random, reg(random));
  point_stack_into_sram(random, s, reg(random));
  const unsigned length = 1 + random.below(4);
  const unsigned firstcond = random.percent(10) ? 14 : random.below(enc::kConditions);
  const unsigned mask = it_mask(random, firstcond, length);
  // The last instruction of a block may be a branch, over code it skips when taken.
  const bool branch_last = random.percent(30);
  Stream body(0);
  for (unsigned n = 0; n + (branch_last ? 1 : 0) < length; ++n) emit_it_body(random, body);
  if (!branch_last) {
    s.t16(enc::it(firstcond, mask));
    s.append(body);
    return;
  }
  const Stream skipped = skipped_code(random);
  const auto size = static_cast<std::int32_t>(skipped.size());
  const unsigned kind = random.below(length == 1 ? 4 : 3);
  if (kind == 3) {  // a lone BX in the block: its register is loaded before the IT
    const unsigned rm = reg(random);
    s.load_constant(rm, (s.here() + kMovwSize + 2 + 2 + skipped.size()) | 1);
    s.t16(enc::it(firstcond, mask));
    s.t16(h(0x4700 | rm << 3));
  } else {
    s.t16(enc::it(firstcond, mask));
    s.append(body);
    if (kind == 0) s.t16(enc::b_t2(size - 2));
    if (kind == 1) s.t32(enc::b_t4(size));
    if (kind == 2) s.t32(enc::b_t4(size, true));
  }
  s.append(skipped);
}

}  // namespace velmor::oracle
