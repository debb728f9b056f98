// Capstone's Thumb-2 disassembly (M profile), for the failure listings and the decoder oracle.
#pragma once
#include <capstone/capstone.h>

#include <cstdint>
#include <span>
#include <string>

namespace velmor::oracle {

class Disassembler {
 public:
  // With `detail`, disassemble() fills in each instruction's registers (cs_insn::detail).
  explicit Disassembler(bool detail = false);
  ~Disassembler();
  Disassembler(const Disassembler&) = delete;
  Disassembler& operator=(const Disassembler&) = delete;

  // The first instruction of `code`: "mnemonic operands", or "(undefined)".
  std::string text(std::span<const std::uint8_t> code, std::uint32_t address);
  // The first instruction of `code`, or null when Capstone decodes none; valid until the next
  // call.
  const cs_insn* disassemble(std::span<const std::uint8_t> code, std::uint32_t address);
  const char* register_name(unsigned reg) const;
  csh handle() const { return handle_; }

 private:
  csh handle_ = 0;
  cs_insn* insn_ = nullptr;
};

}  // namespace velmor::oracle
