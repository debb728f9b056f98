/*
 * Encodes x86-64 instructions as bytes appended to code_. Most methods pick an opcode and hand it
 * to op_reg() or op_mem(), which write prefix, REX, opcode and operands in the order the processor
 * requires; an immediate follows. Jumps to a label are written with a zero displacement and return
 * a Label, which bind() fills in once the target is known. Until then the code must not be run.
 */
#include "cpu/x86_emitter.hpp"

namespace velmor::cpu::x86 {

void Emitter::word(std::uint32_t w) {
  for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(w >> (8 * i)));
}

// REX carries bit 3 of each register number, since the other fields hold three bits: a 64-bit
// operation with r8 as rm gives 0x49. force writes a bare 0x40, without which byte registers 4 to
// 7 would mean ah, ch, dh and bh instead of spl, bpl, sil and dil.
void Emitter::rex(bool w, unsigned reg, unsigned rm, unsigned index, bool force) {
  const std::uint8_t bits = static_cast<std::uint8_t>((w ? 8 : 0) | ((reg >> 3) & 1) << 2 |
                                                      ((index >> 3) & 1) << 1 | ((rm >> 3) & 1));
  if (bits || force) byte(0x40 | bits);
}

void Emitter::modrm_reg(unsigned reg, unsigned rm) {
  byte(static_cast<std::uint8_t>(0xC0 | (reg & 7) << 3 | (rm & 7)));
}

// Always mod 2 (a 32-bit displacement): rbp and r13 as a base need one anyway, and the bytes
// saved elsewhere do not matter here.
void Emitter::modrm_mem(unsigned reg, const Mem& m) {
  // An rm of 4 announces a SIB byte. The index is unscaled here and can't be rsp, whose number
  // means no index.
  if (m.indexed) {
    byte(static_cast<std::uint8_t>(0x80 | (reg & 7) << 3 | 4));
    byte(static_cast<std::uint8_t>((m.index & 7) << 3 | (m.base & 7)));
  } else if ((m.base & 7) == 4) {  // rsp, r12: a SIB with no index
    byte(static_cast<std::uint8_t>(0x80 | (reg & 7) << 3 | 4));
    byte(static_cast<std::uint8_t>(4 << 3 | (m.base & 7)));
  } else {
    byte(static_cast<std::uint8_t>(0x80 | (reg & 7) << 3 | (m.base & 7)));
  }
  word(static_cast<std::uint32_t>(m.disp));
}

void Emitter::op_mem(std::initializer_list<std::uint8_t> opcode, unsigned reg, const Mem& m, bool w,
                     bool byte_reg) {
  auto it = opcode.begin();
  if (*it == 0x66) byte(*it++);  // the operand-size prefix goes before REX
  rex(w, reg, m.base, m.indexed ? m.index : 0, byte_reg && reg >= 4);
  for (; it != opcode.end(); ++it) byte(*it);
  modrm_mem(reg, m);
}

// Whether rm is the destination or the source depends on the opcode; for one-operand and immediate
// forms reg holds an opcode extension instead of a register.
void Emitter::op_reg(std::initializer_list<std::uint8_t> opcode, unsigned reg, unsigned rm, bool w,
                     bool byte_reg) {
  auto it = opcode.begin();
  if (*it == 0x66) byte(*it++);
  rex(w, reg, rm, 0, byte_reg && (rm >= 4 || reg >= 4));
  for (; it != opcode.end(); ++it) byte(*it);
  modrm_reg(reg, rm);
}

// Opcode 0x89 writes rm from reg, hence the source is passed first. A 32-bit write also clears the
// upper half of the host register.
void Emitter::mov(Reg to, Reg from) {
  op_reg({0x89}, from, to);
}
void Emitter::mov64(Reg to, Reg from) {
  op_reg({0x89}, from, to, true);
}
void Emitter::mov(Reg to, std::uint32_t imm) {
  rex(false, 0, to);
  byte(static_cast<std::uint8_t>(0xB8 | (to & 7)));
  word(imm);
}
void Emitter::mov64(Reg to, std::uint64_t imm) {
  rex(true, 0, to);
  byte(static_cast<std::uint8_t>(0xB8 | (to & 7)));
  word(static_cast<std::uint32_t>(imm));
  word(static_cast<std::uint32_t>(imm >> 32));
}
void Emitter::load(Reg to, const Mem& from) {
  op_mem({0x8B}, to, from);
}
void Emitter::load64(Reg to, const Mem& from) {
  op_mem({0x8B}, to, from, true);
}
void Emitter::store(const Mem& to, Reg from) {
  op_mem({0x89}, from, to);
}
void Emitter::store(const Mem& to, std::uint32_t imm) {
  op_mem({0xC7}, 0, to);
  word(imm);
}
void Emitter::store16(const Mem& to, Reg from) {
  op_mem({0x66, 0x89}, from, to);
}
void Emitter::store8(const Mem& to, Reg from) {
  op_mem({0x88}, from, to, false, true);
}
void Emitter::store8(const Mem& to, std::uint8_t imm) {
  op_mem({0xC6}, 0, to);
  byte(imm);
}
// Any width other than 1 is encoded as 16 bits, so words need load().
void Emitter::load_zero_extended(Reg to, const Mem& from, unsigned width) {
  op_mem({0x0F, static_cast<std::uint8_t>(width == 1 ? 0xB6 : 0xB7)}, to, from);
}
void Emitter::load_sign_extended(Reg to, const Mem& from, unsigned width) {
  op_mem({0x0F, static_cast<std::uint8_t>(width == 1 ? 0xBE : 0xBF)}, to, from);
}
void Emitter::zero_extend(Reg to, Reg from, unsigned width) {
  op_reg({0x0F, static_cast<std::uint8_t>(width == 1 ? 0xB6 : 0xB7)}, to, from, false, width == 1);
}
void Emitter::sign_extend(Reg to, Reg from, unsigned width) {
  op_reg({0x0F, static_cast<std::uint8_t>(width == 1 ? 0xBE : 0xBF)}, to, from, false, width == 1);
}
void Emitter::lea(Reg to, Reg base, std::int32_t disp) {
  op_mem({0x8D}, to, at(base, disp));
}
// scale_shift runs from 0 to 3: rax as base, rcx as index and a shift of 2 give the SIB byte 0x88.
void Emitter::lea(Reg to, Reg base, Reg index, unsigned scale_shift) {
  // [base + index * 2^scale_shift + 0]: a SIB with a 32-bit displacement of 0.
  rex(false, to, base, index);
  byte(0x8D);
  byte(static_cast<std::uint8_t>(0x80 | (to & 7) << 3 | 4));
  byte(static_cast<std::uint8_t>(scale_shift << 6 | (index & 7) << 3 | (base & 7)));
  word(0);
}

// The operation's number forms the opcode: 5, subtraction, gives 0x29 here and 0x2B with a memory
// source, and goes in reg for the immediate form 0x81.
void Emitter::alu64(Alu op, Reg to, Reg from) {
  op_reg({static_cast<std::uint8_t>(static_cast<unsigned>(op) << 3 | 1)}, from, to, true);
}
// The processor sign-extends the immediate to 64 bits, so -1 acts as all ones.
void Emitter::alu64(Alu op, Reg to, std::int32_t imm) {
  op_reg({0x81}, static_cast<unsigned>(op), to, true);
  word(static_cast<std::uint32_t>(imm));
}
void Emitter::alu64(Alu op, Reg to, const Mem& from) {
  op_mem({static_cast<std::uint8_t>(static_cast<unsigned>(op) << 3 | 3)}, to, from, true);
}
void Emitter::store64(const Mem& to, Reg from) {
  op_mem({0x89}, from, to, true);
}
void Emitter::alu(Alu op, Reg to, Reg from) {
  op_reg({static_cast<std::uint8_t>(static_cast<unsigned>(op) << 3 | 1)}, from, to);
}
void Emitter::alu(Alu op, Reg to, std::uint32_t imm) {
  op_reg({0x81}, static_cast<unsigned>(op), to);
  word(imm);
}
void Emitter::alu(Alu op, Reg to, const Mem& from) {
  op_mem({static_cast<std::uint8_t>(static_cast<unsigned>(op) << 3 | 3)}, to, from);
}
// Carry is set when the byte in memory is below imm: 0 against 1 borrows, 1 against 1 does not,
// which is what borrow_in() uses.
void Emitter::compare8(const Mem& m, std::uint8_t imm) {
  op_mem({0x80}, 7, m);
  byte(imm);
}
void Emitter::compare(const Mem& m, std::uint32_t imm) {
  op_mem({0x81}, 7, m);
  word(imm);
}
void Emitter::add_to(const Mem& m, std::int32_t imm) {
  op_mem({0x81}, 0, m);
  word(static_cast<std::uint32_t>(imm));
}
void Emitter::add_to64(const Mem& m, std::int32_t imm) {
  op_mem({0x81}, 0, m, true);
  word(static_cast<std::uint32_t>(imm));
}
void Emitter::test(Reg r, std::uint32_t imm) {
  op_reg({0xF7}, 0, r);
  word(imm);
}
void Emitter::test64(Reg a, Reg b) {
  op_reg({0x85}, b, a, true);
}
void Emitter::test(Reg a, Reg b) {
  op_reg({0x85}, b, a);
}
void Emitter::bit_test(Reg r, std::uint8_t bit) {
  op_reg({0x0F, 0xBA}, 4, r);
  byte(bit);
}
void Emitter::not_(Reg r) {
  op_reg({0xF7}, 2, r);
}
void Emitter::neg(Reg r) {
  op_reg({0xF7}, 3, r);
}
// The processor takes the count modulo 32, so a count of 32 leaves value and flags alone; larger
// ARM shifts need code of their own.
void Emitter::shift(Rotate op, Reg r, std::uint8_t count) {
  if (count == 1) {
    op_reg({0xD1}, static_cast<unsigned>(op), r);
    return;
  }
  op_reg({0xC1}, static_cast<unsigned>(op), r);
  byte(count);
}
void Emitter::shift_by_cl(Rotate op, Reg r) {
  op_reg({0xD3}, static_cast<unsigned>(op), r);
}
void Emitter::imul(Reg to, Reg from) {
  op_reg({0x0F, 0xAF}, to, from);
}
void Emitter::mul_wide(Reg from, bool is_signed) {
  op_reg({0xF7}, is_signed ? 5 : 4, from);
}
// Divides edx:eax, so edx must be set first: by sign_extend_eax() if signed, to zero if not. A
// zero divisor or a quotient over 32 bits raises a processor exception.
void Emitter::divide(Reg by, bool is_signed) {
  op_reg({0xF7}, is_signed ? 7 : 6, by);
}
void Emitter::sign_extend_eax() {
  byte(0x99);
}
void Emitter::complement_carry() {
  byte(0xF5);
}
void Emitter::set(Cond cond, const Mem& to) {
  op_mem({0x0F, static_cast<std::uint8_t>(0x90 | cond)}, 0, to);
}
// Writes only the low byte; the register's other bits keep their value.
void Emitter::set(Cond cond, Reg to) {
  op_reg({0x0F, static_cast<std::uint8_t>(0x90 | cond)}, 0, to, false, true);
}

void Emitter::push(Reg r) {
  rex(false, 0, r);
  byte(static_cast<std::uint8_t>(0x50 | (r & 7)));
}
void Emitter::pop(Reg r) {
  rex(false, 0, r);
  byte(static_cast<std::uint8_t>(0x58 | (r & 7)));
}
void Emitter::jump(Reg target) {
  op_reg({0xFF}, 4, target);
}
void Emitter::jump(const Mem& target) {
  op_mem({0xFF}, 4, target);
}
Label Emitter::jump() {
  byte(0xE9);
  const Label label{code_.size()};
  word(0);
  return label;
}
Label Emitter::jump_if(Cond cond) {
  byte(0x0F);
  byte(static_cast<std::uint8_t>(0x80 | cond));
  const Label label{code_.size()};
  word(0);
  return label;
}
Label Emitter::jump_if_zero(Reg r) {
  test(r, r);
  return jump_if(kEqual);
}
void Emitter::bind(Label label) {
  bind(label, code_.size());
}
void Emitter::bind(Label label, std::size_t target) {
  // The displacement counts from the end of its four bytes: a patch at 10 and a target of 50 give
  // 36, and a target before the jump gives a negative one.
  const auto rel = static_cast<std::uint32_t>(static_cast<std::int64_t>(target) -
                                              static_cast<std::int64_t>(label.patch + 4));
  for (int i = 0; i < 4; ++i) code_[label.patch + i] = static_cast<std::uint8_t>(rel >> (8 * i));
}

}  // namespace velmor::cpu::x86
