/*
 * Wraps one Capstone handle and one instruction buffer that each decode reuses, so text() also
 * overwrites what an earlier disassemble() returned.
 */
#include "disassembler.hpp"

#include <stdexcept>

namespace velmor::oracle {

Disassembler::Disassembler(bool detail) {
  if (cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &handle_) !=
      CS_ERR_OK) {
    throw std::runtime_error("capstone: cannot open the Thumb disassembler");
  }
  // Must come before cs_malloc, which allocates the buffer's detail part only when the option is
  // already on.
  if (detail) cs_option(handle_, CS_OPT_DETAIL, CS_OPT_ON);
  insn_ = cs_malloc(handle_);
}

Disassembler::~Disassembler() {
  cs_free(insn_, 1);
  cs_close(&handle_);
}

const cs_insn* Disassembler::disassemble(std::span<const std::uint8_t> code,
                                         std::uint32_t address) {
  // cs_disasm_iter advances the pointer, size and address it is given, so it works on local
  // copies.
  const std::uint8_t* bytes = code.data();
  size_t size = code.size();
  std::uint64_t at = address;
  return cs_disasm_iter(handle_, &bytes, &size, &at, insn_) ? insn_ : nullptr;
}

std::string Disassembler::text(std::span<const std::uint8_t> code, std::uint32_t address) {
  const cs_insn* insn = disassemble(code, address);
  if (!insn) return "(undefined)";
  std::string out = insn->mnemonic;
  // An instruction without operands, such as NOP, gets no trailing space.
  if (insn->op_str[0]) out += std::string(" ") + insn->op_str;
  return out;
}

const char* Disassembler::register_name(unsigned reg) const {
  return cs_reg_name(handle_, reg);
}

}  // namespace velmor::oracle
