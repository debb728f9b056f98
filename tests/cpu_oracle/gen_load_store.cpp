// Loads and stores of every size and addressing mode: 16-bit register and immediate offsets,
// sp-relative, the 32-bit 12-bit and 8-bit offsets with pre- and post-index and writeback,
// unprivileged (LDRT and the like), register offsets, literals, LDRD/STRD, LDM/STM and
// PUSH/POP. Base registers point into SRAM; word and halfword accesses may be unaligned (no
// UNALIGN_TRP), the multiple and dual ones never are (they always trap, and Unicorn does not).
#include <bit>

#include "generators.hpp"

namespace velmor::oracle {

namespace {

std::uint16_t h(std::uint32_t value) {
  return static_cast<std::uint16_t>(value);
}
unsigned reg(Random& random) {
  return random.data_register();
}

unsigned other_than(Random& random, unsigned avoid, bool low) {
  for (;;) {
    const unsigned r = low ? random.low_register() : random.data_register();
    if (r != avoid) return r;
  }
}

// Bits 6:4 of the first halfword of a 32-bit single load or store: the size and sign.
struct SingleKind {
  std::uint16_t op;  // 0xF800 | size << 5 | load << 4 | sign << 8
  std::uint32_t size;
};
constexpr SingleKind kSingle[] = {
    {0xF800, 1}, {0xF820, 2}, {0xF840, 4},  // STRB, STRH, STR
    {0xF810, 1}, {0xF830, 2}, {0xF850, 4},  // LDRB, LDRH, LDR
    {0xF910, 1}, {0xF930, 2},               // LDRSB, LDRSH
};

const SingleKind& single_kind(Random& random) {
  return kSingle[random.below(std::size(kSingle))];
}

// A base for a single access: any byte, or aligned to the size half of the time.
std::uint32_t single_alignment(Random& random, std::uint32_t size) {
  return random.coin() ? size : 1;
}

// A register list for LDM/STM: r0-r12 and lr, at least two, without `avoid`.
std::uint16_t register_list(Random& random, unsigned avoid, std::uint16_t allowed = 0x5FFF) {
  for (;;) {
    const std::uint16_t list = h(random.bits(16) & allowed & ~(1u << avoid));
    if (std::popcount(list) >= 2) return list;
  }
}

}  // namespace

void emit_stack_access(Random& random, Stream& s) {
  const unsigned rt = reg(random);
  if (random.coin() && rt < 8) {  // STR, LDR [sp, #imm8*4]
    s.t16(h((random.coin() ? 0x9800 : 0x9000) | rt << 8 | random.bits(8)));
    return;
  }
  // 32-bit, 12-bit offset (positive; sp holds an address 0x1000 below the window's end)
  const SingleKind& kind = single_kind(random);
  s.t32(h(kind.op | 0x80 | 13), h(rt << 12 | random.bits(10)));
}

void load_store_single(Random& random, Stream& s) {
  const unsigned rn = reg(random);
  switch (random.below(7)) {
    case 0: {  // 16-bit register offset: STR STRH STRB LDRSB LDR LDRH LDRB LDRSH
      const unsigned base = random.low_register(), rm = other_than(random, base, true);
      s.point_into_sram(random, base, random.coin() ? 4 : 1);
      s.load_constant(rm, random.bits(8));
      s.t16(h(0x5000 | random.bits(3) << 9 | rm << 6 | base << 3 | random.low_register()));
      break;
    }
    case 1: {  // 16-bit immediate offset: STR LDR (x4), STRB LDRB, STRH LDRH (x2)
      const unsigned base = random.low_register();
      s.point_into_sram(random, base, random.coin() ? 4 : 1);
      const unsigned op = random.pick<unsigned>({0x6000, 0x6800, 0x7000, 0x7800, 0x8000, 0x8800});
      s.t16(h(op | random.bits(5) << 6 | base << 3 | random.low_register()));
      break;
    }
    case 2:  // sp-relative, 16- and 32-bit
      point_stack_into_sram(random, s, reg(random));
      emit_stack_access(random, s);
      break;
    case 3: {  // 32-bit, 12-bit positive offset
      const SingleKind& kind = single_kind(random);
      s.point_into_sram(random, rn, single_alignment(random, kind.size));
      s.t32(h(kind.op | 0x80 | rn), h(reg(random) << 12 | random.bits(12)));
      break;
    }
    case 4: {  // 32-bit, 8-bit offset: negative, pre-indexed or post-indexed with writeback
      const SingleKind& kind = single_kind(random);
      s.point_into_sram(random, rn, single_alignment(random, kind.size));
      const unsigned mode = random.pick<unsigned>({0x0C00, 0x0D00, 0x0F00, 0x0900, 0x0B00});
      // PUW: 100 (offset -imm8), 101 and 111 (pre-index -/+, writeback), 001 and 011 (post)
      const bool writeback = mode & 0x0100;
      const unsigned rt = writeback ? other_than(random, rn, false) : reg(random);
      s.t32(h(kind.op | rn), h(rt << 12 | mode | random.bits(8)));
      break;
    }
    case 5: {  // unprivileged: LDRT STRT LDRBT STRBT LDRHT STRHT LDRSBT LDRSHT
      const SingleKind& kind = single_kind(random);
      s.point_into_sram(random, rn, single_alignment(random, kind.size));
      s.t32(h(kind.op | rn), h(reg(random) << 12 | 0x0E00 | random.bits(8)));
      break;
    }
    default: {  // 32-bit register offset, LSL #0-3
      const SingleKind& kind = single_kind(random);
      const unsigned rm = other_than(random, rn, false);
      s.point_into_sram(random, rn, single_alignment(random, kind.size));
      s.load_constant(rm, random.bits(9));
      s.t32(h(kind.op | rn), h(reg(random) << 12 | random.bits(2) << 4 | rm));
      break;
    }
  }
}

void load_literal(Random& random, Stream& s) {
  const unsigned rt = reg(random);
  if (random.percent(30)) {  // LDR rt, [pc, #imm8*4]
    s.t16(h(0x4800 | random.low_register() << 8 | random.bits(8)));
    return;
  }
  // LDR, LDRB, LDRH, LDRSB, LDRSH with a 12-bit offset either way (bit 7: add)
  const std::uint16_t op = random.pick<std::uint16_t>({0xF85F, 0xF81F, 0xF83F, 0xF91F, 0xF93F});
  s.t32(h(op | (random.coin() ? 0x80 : 0)), h(rt << 12 | random.bits(12)));
}

void load_store_dual(Random& random, Stream& s) {
  const unsigned rt = reg(random);
  unsigned rt2 = reg(random);
  const bool load = random.coin();
  if (load) {
    while (rt2 == rt) rt2 = reg(random);
  }
  const unsigned imm8 = random.bits(8);
  if (load && random.percent(20)) {  // LDRD literal
    s.t32(h(0xE95F | (random.coin() ? 0x80 : 0)), h(rt << 12 | rt2 << 8 | imm8));
    return;
  }
  // P U W: offset, pre-indexed or post-indexed with writeback, either direction
  const unsigned puw = random.pick<unsigned>({0b100, 0b110, 0b101, 0b111, 0b001, 0b011});
  const bool writeback = puw & 1;
  unsigned rn = random.percent(20) ? 13 : reg(random);
  while (writeback && (rn == rt || rn == rt2)) rn = reg(random);
  if (rn == 13) {
    point_stack_into_sram(random, s, other_than(random, rt, false));
  } else {
    s.point_into_sram(random, rn, 4);
  }
  s.t32(h(0xE840 | (puw >> 2) << 8 | ((puw >> 1) & 1) << 7 | (puw & 1) << 5 | (load ? 1 : 0) << 4 |
          rn),
        h(rt << 12 | rt2 << 8 | imm8));
}

void load_store_multiple(Random& random, Stream& s) {
  if (random.percent(30)) {  // 16-bit STMIA rn!, LDMIA rn(!): writeback unless rn is loaded
    const unsigned rn = random.low_register();
    const bool load = random.coin();
    s.point_into_sram(random, rn, 4);
    std::uint16_t list = h(random.bits(8));
    if (!load) list &= h(~(1u << rn));
    if (list == 0) list = h(1u << (rn == 0 ? 1 : 0));
    s.t16(h((load ? 0xC800 : 0xC000) | rn << 8 | list));
    return;
  }
  // STMIA, LDMIA, STMDB, LDMDB with or without writeback
  const unsigned rn = reg(random);
  const bool writeback = random.coin(), load = random.coin(), before = random.coin();
  s.point_into_sram(random, rn, 4);
  // Without writeback, a load may load its own base.
  const std::uint16_t list = register_list(random, writeback || !load ? rn : 16);
  s.t32(h((before ? 0xE900 : 0xE880) | (writeback ? 0x20 : 0) | (load ? 0x10 : 0) | rn), list);
}

void push_pop(Random& random, Stream& s) {
  point_stack_into_sram(random, s, reg(random));
  switch (random.below(3)) {
    case 0:  // PUSH {low, lr}, POP {low} (16-bit)
      s.t16(h(0xB400 | (random.bits(9) | 1u << random.below(9))));
      if (random.coin()) s.t16(h(0xBC00 | (random.bits(8) | 1)));
      break;
    case 1:  // PUSH.W, POP.W of r0-r12 and lr
      s.t32(0xE92D, register_list(random, 13));
      if (random.coin()) s.t32(0xE8BD, register_list(random, 13));
      break;
    default: {  // one register: STR rt, [sp, #-4]! and LDR rt, [sp], #4
      s.t32(0xF84D, h(reg(random) << 12 | 0x0D04));
      if (random.coin()) s.t32(0xF85D, h(reg(random) << 12 | 0x0B04));
      break;
    }
  }
}

}  // namespace velmor::oracle
