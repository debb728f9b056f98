// The translator's x86-64 encoder against Capstone's x86-64 decoder: each form, with the
// registers that need REX bits, a SIB byte (r12 as a base) or a displacement (r13 as a base),
// and the byte registers that need a REX prefix (sil), must decode to the one instruction
// meant and use every byte emitted.
#include "cpu/x86_emitter.hpp"

#include <capstone/capstone.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velmor::cpu::x86 {
namespace {

// `expected` is compared whole with mnemonic, one space and operands, so an instruction without
// operands keeps the trailing space, as in "cdq ".
struct Case {
  const char* expected;  // Capstone's Intel syntax
  std::function<void(Emitter&)> emit;
};

// Holds one Capstone handle from construction to destruction, so a single decoder serves the whole
// table.
class X86Decoder {
 public:
  X86Decoder() { cs_open(CS_ARCH_X86, CS_MODE_64, &handle_); }
  ~X86Decoder() { cs_close(&handle_); }
  // The one instruction `code` holds, or what went wrong.
  std::string only_instruction(const std::vector<std::uint8_t>& code) {
    cs_insn* insn = nullptr;
    // A base address of 0 and a limit of 0 make Capstone decode as many instructions as the bytes
    // yield, so an extra one shows up in the count instead of being passed over.
    const std::size_t count = cs_disasm(handle_, code.data(), code.size(), 0, 0, &insn);
    // With a count of 0 there is no array to read, so `insn[0]` is touched only on the other
    // branch.
    std::string text =
        count == 0 ? "(undecodable)" : std::string(insn[0].mnemonic) + " " + insn[0].op_str;
    // Leftover bytes show in two ways: they decode as a further instruction, or they don't decode
    // and the first one is shorter than the code. Three good bytes and one stray byte give count 1
    // and size 3 against 4. The suffix makes the comparison fail yet keeps the decoded text in the
    // failure message.
    if (count > 1 || (count == 1 && insn[0].size != code.size())) text += " (and more bytes)";
    // Capstone allocated the array only if something decoded; `text` already has its own copy of
    // the strings.
    if (count) cs_free(insn, count);
    return text;
  }

 private:
  csh handle_ = 0;
};

// Register names carry no width here, so the expected text is what pins the operand size: `mov`
// must give r13d and `mov64` rsi. The last argument of the indexed `lea` is a shift, 2 giving
// r10*4. An immediate of -1 added to a dword prints as 0xffffffff, and `mul_wide` with true must
// pick the one-operand imul.
const Case kCases[] = {
    {"mov r13d, esi", [](Emitter& x) { x.mov(r13, rsi); }},
    {"mov rsi, rax", [](Emitter& x) { x.mov64(rsi, rax); }},
    {"mov r9d, 0xf0000000", [](Emitter& x) { x.mov(r9, 0xF0000000u); }},
    {"movabs rax, 0x123456789", [](Emitter& x) { x.mov64(rax, 0x123456789ull); }},
    {"mov r12d, dword ptr [rdi + 0x44]", [](Emitter& x) { x.load(r12, at(rdi, 0x44)); }},
    {"mov eax, dword ptr [r12 + 8]", [](Emitter& x) { x.load(rax, at(r12, 8)); }},
    {"mov eax, dword ptr [r13 - 4]", [](Emitter& x) { x.load(rax, at(r13, -4)); }},
    {"mov rax, qword ptr [rax + rcx]", [](Emitter& x) { x.load64(rax, at(rax, rcx)); }},
    {"mov dword ptr [rdx + rcx + 4], r14d", [](Emitter& x) { x.store(at(rdx, rcx, 4), r14); }},
    {"mov word ptr [rdx + rcx], r9w", [](Emitter& x) { x.store16(at(rdx, rcx), r9); }},
    {"mov byte ptr [rdx + rcx], sil", [](Emitter& x) { x.store8(at(rdx, rcx), rsi); }},
    {"mov byte ptr [rdi + 0x46], 1", [](Emitter& x) { x.store8(at(rdi, 0x46), 1); }},
    {"mov qword ptr [rdi + 0x150], rdx", [](Emitter& x) { x.store64(at(rdi, 0x150), rdx); }},
    {"movzx eax, word ptr [rdx + rcx]",
     [](Emitter& x) { x.load_zero_extended(rax, at(rdx, rcx), 2); }},
    {"movsx eax, byte ptr [rdx + rcx]",
     [](Emitter& x) { x.load_sign_extended(rax, at(rdx, rcx), 1); }},
    {"movzx eax, sil", [](Emitter& x) { x.zero_extend(rax, rsi, 1); }},
    {"movsx r8d, r11w", [](Emitter& x) { x.sign_extend(r8, r11, 2); }},
    {"lea eax, [r13 - 4]", [](Emitter& x) { x.lea(rax, r13, -4); }},
    {"lea eax, [rsi + r10*4]", [](Emitter& x) { x.lea(rax, rsi, r10, 2); }},
    {"sub ecx, dword ptr [rdi + 0x70]", [](Emitter& x) { x.alu(Alu::Sub, rcx, at(rdi, 0x70)); }},
    {"adc r15d, ebx", [](Emitter& x) { x.alu(Alu::Adc, r15, rbx); }},
    {"sbb eax, 0x42424242", [](Emitter& x) { x.alu(Alu::Sbb, rax, 0x42424242u); }},
    {"add rcx, qword ptr [rdi + 0x150]",
     [](Emitter& x) { x.alu64(Alu::Add, rcx, at(rdi, 0x150)); }},
    {"add rdx, 0x41", [](Emitter& x) { x.alu64(Alu::Add, rdx, 0x41); }},
    {"test rax, rax", [](Emitter& x) { x.test64(rax, rax); }},
    {"cmp byte ptr [rdi + 0x46], 1", [](Emitter& x) { x.compare8(at(rdi, 0x46), 1); }},
    {"cmp dword ptr [r12 + 0x10], 0", [](Emitter& x) { x.compare(at(r12, 0x10), 0); }},
    {"add qword ptr [rdi + 8], 3", [](Emitter& x) { x.add_to64(at(rdi, 8), 3); }},
    {"add dword ptr [rdi + 8], 0xffffffff", [](Emitter& x) { x.add_to(at(rdi, 8), -1); }},
    {"test r10d, r10d", [](Emitter& x) { x.test(r10, r10); }},
    {"test eax, 3", [](Emitter& x) { x.test(rax, 3u); }},
    {"bt ecx, 0x1f", [](Emitter& x) { x.bit_test(rcx, 31); }},
    {"not r8d", [](Emitter& x) { x.not_(r8); }},
    {"neg eax", [](Emitter& x) { x.neg(rax); }},
    {"shl r11d, 5", [](Emitter& x) { x.shift(Rotate::Shl, r11, 5); }},
    {"rcr ecx, 1", [](Emitter& x) { x.shift(Rotate::Rcr, rcx, 1); }},
    {"sar ebp, cl", [](Emitter& x) { x.shift_by_cl(Rotate::Sar, rbp); }},
    {"imul eax, r12d", [](Emitter& x) { x.imul(rax, r12); }},
    {"imul r14d", [](Emitter& x) { x.mul_wide(r14, true); }},
    {"div ecx", [](Emitter& x) { x.divide(rcx, false); }},
    {"idiv ecx", [](Emitter& x) { x.divide(rcx, true); }},
    {"cdq ", [](Emitter& x) { x.sign_extend_eax(); }},
    {"cmc ", [](Emitter& x) { x.complement_carry(); }},
    {"setae byte ptr [rdi + 0x46]", [](Emitter& x) { x.set(kAboveOrEqual, at(rdi, 0x46)); }},
    {"setb dl", [](Emitter& x) { x.set(kBelow, rdx); }},
    {"push r15", [](Emitter& x) { x.push(r15); }},
    {"pop rbx", [](Emitter& x) { x.pop(rbx); }},
    {"jmp rax", [](Emitter& x) { x.jump(rax); }},
    {"jmp qword ptr [rsi]", [](Emitter& x) { x.jump(at(rsi, 0)); }},
};

// Each case gets a fresh Emitter, so the buffer holds that form alone and the check on its size
// means something. EXPECT lets the remaining forms run after a mismatch.
TEST(X86Emitter, EachFormDecodesToTheInstructionMeant) {
  X86Decoder decoder;
  for (const Case& c : kCases) {
    Emitter x;
    c.emit(x);
    EXPECT_EQ(decoder.only_instruction(x.bytes()), c.expected);
  }
}

// A jump bound forward and one bound back land where they were bound.
TEST(X86Emitter, JumpsLandWhereTheyAreBound) {
  Emitter x;
  const Label forward = x.jump_if(kNotEqual);  // 6 bytes
  x.mov(rax, rcx);                             // 2 bytes
  // Without an offset the label binds to the current end of the code, 6 + 2 = 8. The jump's
  // displacement counts from its own end at 6, so it must be 2.
  x.bind(forward);
  const Label back = x.jump();  // at 8, 5 bytes
  // An explicit offset binds to code already emitted. This jump ends at 8 + 5 = 13, so reaching 0
  // takes a displacement of -13.
  x.bind(back, 0);
  csh handle = 0;
  ASSERT_EQ(cs_open(CS_ARCH_X86, CS_MODE_64, &handle), CS_ERR_OK);
  cs_insn* insn = nullptr;
  // Decoding from address 0 makes the printed jump targets equal to offsets in the buffer. Exactly
  // three instructions must come out, or the indexes 0 and 2 below would not be the two jumps.
  ASSERT_EQ(cs_disasm(handle, x.bytes().data(), x.size(), 0, 0, &insn), 3u);
  EXPECT_EQ(std::string(insn[0].mnemonic) + " " + insn[0].op_str, "jne 8");
  EXPECT_EQ(std::string(insn[2].mnemonic) + " " + insn[2].op_str, "jmp 0");
  cs_free(insn, 3);
  cs_close(&handle);
}

}  // namespace
}  // namespace velmor::cpu::x86
