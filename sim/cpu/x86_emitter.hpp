// The x86-64 instructions the translator (translator.cpp) writes, encoded into a byte buffer:
// 32-bit operations on registers, immediates and memory at [base + displacement] or
// [base + index + displacement], byte stores of the condition codes, jumps, and the pushes and
// pops around a translated run. Only what the translator uses; every form is encoded the one
// general way (a 32-bit displacement or immediate where the choice would save a byte or two).
#pragma once
#include <cstdint>
#include <vector>

namespace velmor::cpu::x86 {

enum Reg : std::uint8_t {
  rax,
  rcx,
  rdx,
  rbx,
  rsp,
  rbp,
  rsi,
  rdi,
  r8,
  r9,
  r10,
  r11,
  r12,
  r13,
  r14,
  r15
};

// The condition codes of Jcc and SETcc.
enum Cond : std::uint8_t {
  kOverflow = 0x0,
  kNoOverflow = 0x1,
  kBelow = 0x2,         // CF set
  kAboveOrEqual = 0x3,  // CF clear
  kEqual = 0x4,
  kNotEqual = 0x5,
  kBelowOrEqual = 0x6,
  kAbove = 0x7,
  kSign = 0x8,
  kNoSign = 0x9,
  kLess = 0xC,
  kGreaterOrEqual = 0xD,
  kLessOrEqual = 0xE,
  kGreater = 0xF,
};

// The operations of the 0x01/0x81 group, by their /digit.
enum class Alu : std::uint8_t {
  Add = 0,
  Or = 1,
  Adc = 2,
  Sbb = 3,
  And = 4,
  Sub = 5,
  Xor = 6,
  Cmp = 7
};
// The shifts and rotates of the 0xC1/0xD1/0xD3 group, by their /digit.
enum class Rotate : std::uint8_t { Rol = 0, Ror = 1, Rcl = 2, Rcr = 3, Shl = 4, Shr = 5, Sar = 7 };

// A memory operand: [base + disp] or, with an index, [base + index + disp].
struct Mem {
  Reg base;
  std::int32_t disp = 0;
  bool indexed = false;
  Reg index = rax;
};
inline Mem at(Reg base, std::int32_t disp) {
  return {base, disp};
}
inline Mem at(Reg base, Reg index, std::int32_t disp = 0) {
  return {base, disp, true, index};
}

// A forward jump whose target is bound later.
struct Label {
  std::size_t patch = 0;  // offset of the rel32 to fill in
};

class Emitter {
 public:
  const std::vector<std::uint8_t>& bytes() const { return code_; }
  std::size_t size() const { return code_.size(); }

  void mov(Reg to, Reg from);                                        // mov r32, r32
  void mov64(Reg to, Reg from);                                      // mov r64, r64
  void mov(Reg to, std::uint32_t imm);                               // mov r32, imm32
  void mov64(Reg to, std::uint64_t imm);                             // mov r64, imm64
  void load(Reg to, const Mem& from);                                // mov r32, [m]
  void load64(Reg to, const Mem& from);                              // mov r64, [m]
  void store(const Mem& to, Reg from);                               // mov [m], r32
  void store(const Mem& to, std::uint32_t imm);                      // mov dword [m], imm32
  void store16(const Mem& to, Reg from);                             // mov [m], r16
  void store8(const Mem& to, Reg from);                              // mov [m], r8
  void store8(const Mem& to, std::uint8_t imm);                      // mov byte [m], imm8
  void load_zero_extended(Reg to, const Mem& from, unsigned width);  // movzx, width 1 or 2
  void load_sign_extended(Reg to, const Mem& from, unsigned width);  // movsx, width 1 or 2
  void zero_extend(Reg to, Reg from, unsigned width);                // movzx r32, r8/r16
  void sign_extend(Reg to, Reg from, unsigned width);                // movsx r32, r8/r16
  void lea(Reg to, Reg base, std::int32_t disp);                     // lea r32, [base + disp]
  void lea(Reg to, Reg base, Reg index, unsigned scale_shift);       // lea r32, [base + index<<s]

  void alu64(Alu op, Reg to, Reg from);           // op r64, r64
  void alu64(Alu op, Reg to, std::int32_t imm);   // op r64, imm32 (sign-extended)
  void alu64(Alu op, Reg to, const Mem& from);    // op r64, [m]
  void store64(const Mem& to, Reg from);          // mov [m], r64
  void alu(Alu op, Reg to, Reg from);             // op r32, r32
  void alu(Alu op, Reg to, std::uint32_t imm);    // op r32, imm32
  void alu(Alu op, Reg to, const Mem& from);      // op r32, [m]
  void compare8(const Mem& m, std::uint8_t imm);  // cmp byte [m], imm8
  void compare(const Mem& m, std::uint32_t imm);  // cmp dword [m], imm32
  void add_to(const Mem& m, std::int32_t imm);    // add dword [m], imm32
  void add_to64(const Mem& m, std::int32_t imm);  // add qword [m], imm32
  void test(Reg r, std::uint32_t imm);            // test r32, imm32
  void test(Reg a, Reg b);                        // test r32, r32
  void test64(Reg a, Reg b);                      // test r64, r64
  void bit_test(Reg r, std::uint8_t bit);         // bt r32, imm8
  void not_(Reg r);
  void neg(Reg r);
  void shift(Rotate op, Reg r, std::uint8_t count);  // op r32, imm8 (1: the one-bit form)
  void shift_by_cl(Rotate op, Reg r);                // op r32, cl
  void imul(Reg to, Reg from);                       // imul r32, r32
  void mul_wide(Reg from, bool is_signed);           // edx:eax = eax * r32 (mul or imul)
  void divide(Reg by, bool is_signed);               // eax = edx:eax / r32 (div or idiv)
  void sign_extend_eax();                            // cdq
  void complement_carry();                           // cmc
  void set(Cond cond, const Mem& to);                // setcc byte [m]
  void set(Cond cond, Reg to);                       // setcc r8 (rax, rcx, rdx, rbx only)

  void push(Reg r);
  void pop(Reg r);
  void jump(Reg target);         // jmp r64
  void jump(const Mem& target);  // jmp qword [m]
  Label jump();                  // jmp rel32, bound later
  Label jump_if(Cond cond);      // jcc rel32, bound later
  Label jump_if_zero(Reg r);     // test r32, r32; jz rel32
  void bind(Label label);        // the jump lands here
  void bind(Label label, std::size_t target);

 private:
  void byte(std::uint8_t b) { code_.push_back(b); }
  void word(std::uint32_t w);
  // REX with W and the high bits of `reg` (ModRM.reg) and `rm` (ModRM.rm or SIB.base), and
  // `index`; written when any bit is set, or `force` (byte registers sil, dil...).
  void rex(bool w, unsigned reg, unsigned rm, unsigned index = 0, bool force = false);
  void modrm_reg(unsigned reg, unsigned rm);  // mod 3
  void modrm_mem(unsigned reg, const Mem& m);
  // Prefix bytes, REX and opcode bytes, then ModRM for a memory operand.
  void op_mem(std::initializer_list<std::uint8_t> opcode, unsigned reg, const Mem& m,
              bool w = false, bool byte_reg = false);
  void op_reg(std::initializer_list<std::uint8_t> opcode, unsigned reg, unsigned rm, bool w = false,
              bool byte_reg = false);

  std::vector<std::uint8_t> code_;
};

}  // namespace velmor::cpu::x86
