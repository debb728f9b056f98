// The decoder against Capstone: every 16-bit halfword and many random 32-bit encodings,
// compared on length, undefined-ness, the class of the instruction and the registers it
// names.
//
// Capstone 4 is LLVM's disassembler with every ARM feature on, so it is no judge of what a
// Cortex-M3 has. Where it differs from the ARMv7-M rules, by class:
// - it decodes the DSP instructions of ARMv7E-M and the ARMv8-M and A-profile additions
//   (which a Cortex-M3 does not have), and the coprocessor and floating-point space (NOCP
//   here): where our decoder says Undefined or NoCoprocessor, Capstone's answer is ignored
//   when its instruction is one of those (kNotOnCortexM3);
// - it decodes UNPREDICTABLE register choices (sp or pc where an encoding forbids them, a
//   register list LDM may not load, and the like), which our decoder may make UNDEFINED, as
//   the architecture allows: those encodings are counted, not failed (the lockstep test is
//   the check that every defined encoding decodes and executes);
// - it rejects encodings whose should-be-zero or should-be-one bits are not (UNPREDICTABLE,
//   which our decoder may execute as the canonical encoding), and the unallocated memory hints
//   that ARMv7-M treats as NOP: not failed (should_be_bits_wrong, unallocated_hint);
// - its register lists add what it knows is implied (the flags, pc for branches, lr for SVC)
//   and miss some operands (USAT's source): r0-r14 are compared, Capstone's operands and
//   access lists together, SVC and the hints not at all.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cpu/decode.hpp"
#include "disassembler.hpp"
#include "random_source.hpp"
#include "soak.hpp"

namespace velmor::oracle {
namespace {

using cpu::Op;

// The Capstone instructions each of our operations may disassemble as.
struct OpClass {
  Op op;
  const char* name;
  std::vector<unsigned> capstone;
};

const std::vector<OpClass>& op_classes() {
  static const std::vector<OpClass> classes = {
      {Op::AndImm, "AndImm", {ARM_INS_AND}},
      {Op::BicImm, "BicImm", {ARM_INS_BIC}},
      {Op::OrrImm, "OrrImm", {ARM_INS_ORR}},
      {Op::OrnImm, "OrnImm", {ARM_INS_ORN}},
      {Op::EorImm, "EorImm", {ARM_INS_EOR}},
      {Op::AddImm, "AddImm", {ARM_INS_ADD, ARM_INS_ADDW}},
      {Op::AdcImm, "AdcImm", {ARM_INS_ADC}},
      {Op::SubImm, "SubImm", {ARM_INS_SUB, ARM_INS_SUBW}},
      {Op::SbcImm, "SbcImm", {ARM_INS_SBC}},
      {Op::RsbImm, "RsbImm", {ARM_INS_RSB}},
      {Op::MovImm, "MovImm", {ARM_INS_MOV, ARM_INS_MOVW}},
      {Op::MvnImm, "MvnImm", {ARM_INS_MVN}},
      {Op::TstImm, "TstImm", {ARM_INS_TST}},
      {Op::TeqImm, "TeqImm", {ARM_INS_TEQ}},
      {Op::CmpImm, "CmpImm", {ARM_INS_CMP}},
      {Op::CmnImm, "CmnImm", {ARM_INS_CMN}},
      {Op::AndReg, "AndReg", {ARM_INS_AND}},
      {Op::BicReg, "BicReg", {ARM_INS_BIC}},
      {Op::OrrReg, "OrrReg", {ARM_INS_ORR}},
      {Op::OrnReg, "OrnReg", {ARM_INS_ORN}},
      {Op::EorReg, "EorReg", {ARM_INS_EOR}},
      {Op::AddReg, "AddReg", {ARM_INS_ADD}},
      {Op::AdcReg, "AdcReg", {ARM_INS_ADC}},
      {Op::SubReg, "SubReg", {ARM_INS_SUB}},
      {Op::SbcReg, "SbcReg", {ARM_INS_SBC}},
      {Op::RsbReg, "RsbReg", {ARM_INS_RSB}},
      {Op::MovReg,
       "MovReg",
       {ARM_INS_MOV, ARM_INS_LSL, ARM_INS_LSR, ARM_INS_ASR, ARM_INS_ROR, ARM_INS_RRX}},
      {Op::MvnReg, "MvnReg", {ARM_INS_MVN}},
      {Op::TstReg, "TstReg", {ARM_INS_TST}},
      {Op::TeqReg, "TeqReg", {ARM_INS_TEQ}},
      {Op::CmpReg, "CmpReg", {ARM_INS_CMP}},
      {Op::CmnReg, "CmnReg", {ARM_INS_CMN}},
      {Op::LslReg, "LslReg", {ARM_INS_LSL}},
      {Op::LsrReg, "LsrReg", {ARM_INS_LSR}},
      {Op::AsrReg, "AsrReg", {ARM_INS_ASR}},
      {Op::RorReg, "RorReg", {ARM_INS_ROR}},
      {Op::MovPc, "MovPc", {ARM_INS_MOV}},
      {Op::AddPc, "AddPc", {ARM_INS_ADD}},
      {Op::Adr, "Adr", {ARM_INS_ADR, ARM_INS_ADD, ARM_INS_ADDW, ARM_INS_SUB, ARM_INS_SUBW}},
      {Op::Movt, "Movt", {ARM_INS_MOVT}},
      {Op::Mul, "Mul", {ARM_INS_MUL}},
      {Op::Mla, "Mla", {ARM_INS_MLA}},
      {Op::Mls, "Mls", {ARM_INS_MLS}},
      {Op::Umull, "Umull", {ARM_INS_UMULL}},
      {Op::Smull, "Smull", {ARM_INS_SMULL}},
      {Op::Umlal, "Umlal", {ARM_INS_UMLAL}},
      {Op::Smlal, "Smlal", {ARM_INS_SMLAL}},
      {Op::Sdiv, "Sdiv", {ARM_INS_SDIV}},
      {Op::Udiv, "Udiv", {ARM_INS_UDIV}},
      {Op::Ssat, "Ssat", {ARM_INS_SSAT}},
      {Op::Usat, "Usat", {ARM_INS_USAT}},
      {Op::Bfi, "Bfi", {ARM_INS_BFI}},
      {Op::Bfc, "Bfc", {ARM_INS_BFC}},
      {Op::Ubfx, "Ubfx", {ARM_INS_UBFX}},
      {Op::Sbfx, "Sbfx", {ARM_INS_SBFX}},
      {Op::Clz, "Clz", {ARM_INS_CLZ}},
      {Op::Rbit, "Rbit", {ARM_INS_RBIT}},
      {Op::Rev, "Rev", {ARM_INS_REV}},
      {Op::Rev16, "Rev16", {ARM_INS_REV16}},
      {Op::Revsh, "Revsh", {ARM_INS_REVSH}},
      {Op::Sxtb, "Sxtb", {ARM_INS_SXTB}},
      {Op::Sxth, "Sxth", {ARM_INS_SXTH}},
      {Op::Uxtb, "Uxtb", {ARM_INS_UXTB}},
      {Op::Uxth, "Uxth", {ARM_INS_UXTH}},
      {Op::LoadImm, "LoadImm", {}},
      {Op::LoadReg, "LoadReg", {}},
      {Op::LoadLiteral, "LoadLiteral", {}},
      {Op::LoadIndexed, "LoadIndexed", {}},
      {Op::StoreImm, "StoreImm", {}},
      {Op::StoreReg, "StoreReg", {}},
      {Op::StoreIndexed, "StoreIndexed", {}},
      {Op::Ldrd, "Ldrd", {ARM_INS_LDRD}},
      {Op::Strd, "Strd", {ARM_INS_STRD}},
      {Op::Ldm, "Ldm", {ARM_INS_LDM, ARM_INS_POP}},
      {Op::Ldmdb, "Ldmdb", {ARM_INS_LDMDB}},
      {Op::Stm, "Stm", {ARM_INS_STM}},
      {Op::Stmdb, "Stmdb", {ARM_INS_STMDB, ARM_INS_PUSH}},
      {Op::Tbb, "Tbb", {ARM_INS_TBB}},
      {Op::Tbh, "Tbh", {ARM_INS_TBH}},
      {Op::Ldrex, "Ldrex", {ARM_INS_LDREX}},
      {Op::Ldrexb, "Ldrexb", {ARM_INS_LDREXB}},
      {Op::Ldrexh, "Ldrexh", {ARM_INS_LDREXH}},
      {Op::Strex, "Strex", {ARM_INS_STREX}},
      {Op::Strexb, "Strexb", {ARM_INS_STREXB}},
      {Op::Strexh, "Strexh", {ARM_INS_STREXH}},
      {Op::Clrex, "Clrex", {ARM_INS_CLREX}},
      {Op::B, "B", {ARM_INS_B}},
      {Op::BCond, "BCond", {ARM_INS_B}},
      {Op::Bl, "Bl", {ARM_INS_BL}},
      {Op::Bx, "Bx", {ARM_INS_BX}},
      {Op::Blx, "Blx", {ARM_INS_BLX}},
      {Op::Cbz, "Cbz", {ARM_INS_CBZ}},
      {Op::Cbnz, "Cbnz", {ARM_INS_CBNZ}},
      {Op::It, "It", {ARM_INS_IT}},
      {Op::Msr, "Msr", {ARM_INS_MSR}},
      {Op::Mrs, "Mrs", {ARM_INS_MRS}},
      {Op::Cps, "Cps", {ARM_INS_CPS}},
      {Op::Nop,
       "Nop",
       {ARM_INS_NOP, ARM_INS_YIELD, ARM_INS_WFE, ARM_INS_SEV, ARM_INS_HINT, ARM_INS_PLD,
        ARM_INS_PLDW, ARM_INS_PLI, ARM_INS_DMB, ARM_INS_DSB, ARM_INS_ISB}},
      {Op::Wfi, "Wfi", {ARM_INS_WFI}},
      {Op::Svc, "Svc", {ARM_INS_SVC}},
      {Op::Bkpt, "Bkpt", {ARM_INS_BKPT}},
      {Op::Undefined, "Undefined", {ARM_INS_UDF}},
      {Op::NoCoprocessor, "NoCoprocessor", {}},
  };
  return classes;
}

const OpClass& op_class(Op op) {
  for (const auto& c : op_classes()) {
    if (c.op == op) return c;
  }
  static const OpClass unknown{Op::Undefined, "?", {}};
  return unknown;
}

// The single loads and stores, by width, signedness and privilege.
std::set<unsigned> single_access_class(const cpu::Instruction& inst) {
  const bool store =
      inst.op == Op::StoreImm || inst.op == Op::StoreReg || inst.op == Op::StoreIndexed;
  const bool sign = inst.access & cpu::access::kSigned;
  const bool user = inst.access & cpu::access::kUnprivileged;
  switch (inst.width()) {
    case 1:
      if (store) return {user ? ARM_INS_STRBT : ARM_INS_STRB};
      if (sign) return {user ? ARM_INS_LDRSBT : ARM_INS_LDRSB};
      return {user ? ARM_INS_LDRBT : ARM_INS_LDRB};
    case 2:
      if (store) return {user ? ARM_INS_STRHT : ARM_INS_STRH};
      if (sign) return {user ? ARM_INS_LDRSHT : ARM_INS_LDRSH};
      return {user ? ARM_INS_LDRHT : ARM_INS_LDRH};
    default:
      if (store) return {user ? ARM_INS_STRT : ARM_INS_STR, ARM_INS_PUSH};
      return {user ? ARM_INS_LDRT : ARM_INS_LDR, ARM_INS_POP};
  }
}

bool is_single_access(Op op) {
  switch (op) {
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadLiteral:
    case Op::LoadIndexed:
    case Op::StoreImm:
    case Op::StoreReg:
    case Op::StoreIndexed:
      return true;
    default:
      return false;
  }
}

std::set<unsigned> accepted_ids(const cpu::Instruction& inst) {
  if (is_single_access(inst.op)) return single_access_class(inst);
  const auto& ids = op_class(inst.op).capstone;
  return {ids.begin(), ids.end()};
}

// The coprocessor and floating-point space: 111x 11xx xxxx xxxx.
bool coprocessor_space(std::uint16_t first) {
  return (first & 0xEC00) == 0xEC00;
}

// Capstone instructions a Cortex-M3 does not have: anything not in our table (DSP, ARMv8,
// A profile), and the floating-point and coprocessor ones.
bool not_on_cortex_m3(unsigned id) {
  static const std::set<unsigned> ours = [] {
    std::set<unsigned> ids;
    for (const auto& c : op_classes()) ids.insert(c.capstone.begin(), c.capstone.end());
    for (unsigned id :
         {ARM_INS_LDR, ARM_INS_LDRB, ARM_INS_LDRH, ARM_INS_LDRSB, ARM_INS_LDRSH, ARM_INS_LDRT,
          ARM_INS_LDRBT, ARM_INS_LDRHT, ARM_INS_LDRSBT, ARM_INS_LDRSHT, ARM_INS_STR, ARM_INS_STRB,
          ARM_INS_STRH, ARM_INS_STRT, ARM_INS_STRBT, ARM_INS_STRHT}) {
      ids.insert(id);
    }
    ids.erase(ARM_INS_UDF);
    return ids;
  }();
  return !ours.count(id);
}

// Load and store encodings with Rt = 15 that are not PLD or PLI: NOP on ARMv7-M.
bool unallocated_hint(std::uint16_t first, std::uint16_t second) {
  return (first & 0xFE00) == 0xF800 && (second >> 12) == 0xF;
}

// The SYSm values of MRS and MSR that name a register; the others are UNPREDICTABLE.
bool known_special_register(unsigned sysm) {
  return sysm <= 3 || (sysm >= 5 && sysm <= 9) || (sysm >= 16 && sysm <= 20);
}

// Encodings of `op` with a should-be-zero or should-be-one bit that is not.
bool should_be_bits_wrong(Op op, std::uint16_t first, std::uint16_t second) {
  switch (op) {
    case Op::Ssat:
    case Op::Usat:
    case Op::Sbfx:
    case Op::Ubfx:
    case Op::Bfi:
    case Op::Bfc:
      return (first & 0x0400) || (second & 0x0020);
    case Op::Nop:
    case Op::Wfi:
      if ((first & 0xFFF0) == 0xF3A0) {  // hints: 1111 0011 1010 (1111), 10(0)0 (0)000
        return (first & 0xF) != 0xF || (second & 0x2800);
      }
      if ((first & 0xFFF0) == 0xF3B0) {  // barriers: 1111 0011 1011 (1111), 10(0)0 (1111)
        return (first & 0xF) != 0xF || (second & 0x2F00) != 0x0F00;
      }
      return false;
    case Op::Clrex:
      return first != 0xF3BF || (second & 0xFFFF) != 0x8F2F;
    case Op::Msr:
      return (first & 0x0010) || (second & 0x2300) || !known_special_register(second & 0xFF);
    case Op::Mrs:
      return (first & 0x001F) != 0x000F || (second & 0x2000) ||
             !known_special_register(second & 0xFF);
    default:
      return false;
  }
}

std::uint16_t capstone_registers(Disassembler& d, const cs_insn& insn) {
  cs_regs read{}, write{};
  std::uint8_t read_count = 0, write_count = 0;
  if (cs_regs_access(d.handle(), &insn, read, &read_count, write, &write_count) != CS_ERR_OK) {
    return 0;
  }
  std::uint16_t mask = 0;
  const auto add = [&](unsigned reg) {
    if (reg >= ARM_REG_R0 && reg <= ARM_REG_R12) mask |= 1u << (reg - ARM_REG_R0);
    if (reg == ARM_REG_SP) mask |= 1u << 13;
    if (reg == ARM_REG_LR) mask |= 1u << 14;
    if (reg == ARM_REG_PC) mask |= 1u << 15;
  };
  for (unsigned n = 0; n < read_count; ++n) add(read[n]);
  for (unsigned n = 0; n < write_count; ++n) add(write[n]);
  // Its access lists miss some operands (USAT's source): the operands count as well.
  const cs_arm& arm = insn.detail->arm;
  for (unsigned n = 0; n < arm.op_count; ++n) {
    const cs_arm_op& op = arm.operands[n];
    if (op.type == ARM_OP_REG) add(op.reg);
    if (op.type == ARM_OP_MEM) {
      add(op.mem.base);
      add(op.mem.index);
    }
  }
  return mask;
}

std::string register_list(std::uint16_t mask) {
  std::string text;
  for (unsigned n = 0; n < 16; ++n) {
    if (mask & (1u << n)) text += fmt::format("{}r{}", text.empty() ? "" : ",", n);
  }
  return "{" + text + "}";
}

// The mismatches of one kind, with the first few examples.
struct Findings {
  std::map<std::string, std::pair<unsigned, std::vector<std::string>>> by_kind;
  void add(const std::string& kind, const std::string& example) {
    auto& [count, examples] = by_kind[kind];
    ++count;
    if (examples.size() < 8) examples.push_back(example);
  }
  std::string report() const {
    std::string text;
    for (const auto& [kind, entry] : by_kind) {
      text += fmt::format("{}: {} encodings, such as\n", kind, entry.first);
      for (const auto& e : entry.second) text += "  " + e + "\n";
    }
    return text;
  }
};

class DecoderOracle {
 public:
  void check(std::uint16_t first, std::uint16_t second) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8),
        static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(second >> 8)};
    const cpu::Instruction inst = cpu::decode(first, second);
    const unsigned size = cpu::instruction_size(first);
    const cs_insn* insn = disassembler_.disassemble({bytes, size}, 0x1000);
    const std::string ours = op_class(inst.op).name;
    const std::string hex =
        size == 4 ? fmt::format("{:04x} {:04x}", first, second) : fmt::format("{:04x}", first);
    const std::string theirs =
        insn ? fmt::format("{} {}", insn->mnemonic, insn->op_str) : std::string("(not decoded)");
    const std::string example = fmt::format("{}: ours {}, capstone {}", hex, ours, theirs);
    ++checked_;
    if (inst.size != size) findings_.add("length of the decoded form", example);
    if (coprocessor_space(first)) {
      if (inst.op != Op::NoCoprocessor) findings_.add("coprocessor space not NOCP", example);
      return;
    }
    if (inst.op == Op::NoCoprocessor) {
      findings_.add("NOCP outside the coprocessor space", example);
      return;
    }
    const bool ours_undefined = inst.op == Op::Undefined;
    const bool theirs_undefined = !insn || insn->id == ARM_INS_UDF;
    if (ours_undefined && theirs_undefined) return;
    if (ours_undefined) {
      if (!not_on_cortex_m3(insn->id)) ++unpredictable_;
      return;
    }
    if (theirs_undefined) {
      if (!unallocated_hint(first, second) && !should_be_bits_wrong(inst.op, first, second)) {
        findings_.add("undefined for Capstone only", example);
      }
      return;
    }
    if (insn->size != size) findings_.add("length", example);
    if (!accepted_ids(inst).count(insn->id)) {
      findings_.add("instruction class", example);
      return;
    }
    // A memory hint's registers do nothing; Capstone's SVC names lr (A profile banks it).
    if (inst.op == Op::Nop || inst.op == Op::Svc) return;
    const std::uint16_t our_regs = (inst.read_registers() | inst.written_registers()) & 0x7FFF;
    const std::uint16_t their_regs = capstone_registers(disassembler_, *insn) & 0x7FFF;
    if (our_regs != their_regs) {
      findings_.add("registers",
                    example + fmt::format(" (ours {}, capstone {})", register_list(our_regs),
                                          register_list(their_regs)));
    }
  }

  unsigned checked() const { return checked_; }
  // Encodings Capstone decodes and our decoder makes UNDEFINED (UNPREDICTABLE ones).
  unsigned unpredictable() const { return unpredictable_; }
  const Findings& findings() const { return findings_; }

 private:
  Disassembler disassembler_{true};
  Findings findings_;
  unsigned checked_ = 0;
  unsigned unpredictable_ = 0;
};

TEST(DecoderOracle, EveryHalfwordAgreesWithCapstone) {
  DecoderOracle oracle;
  for (std::uint32_t hw = 0; hw < 0x10000; ++hw) {
    if (cpu::instruction_size(static_cast<std::uint16_t>(hw)) == 2) {
      oracle.check(static_cast<std::uint16_t>(hw), 0);
    }
  }
  EXPECT_TRUE(oracle.findings().by_kind.empty()) << oracle.findings().report();
  std::cout << "decoder oracle: " << oracle.checked() << " 16-bit encodings, "
            << oracle.unpredictable() << " of them decoded by Capstone only" << std::endl;
}

TEST(DecoderOracle, RandomWideEncodingsAgreeWithCapstone) {
  DecoderOracle oracle;
  Random random(20);
  const unsigned encodings = soak() ? 5000000 : 300000;
  for (unsigned n = 0; n < encodings; ++n) {
    // The first halfword in 0xE800-0xFFFF: every 32-bit encoding.
    const auto first = static_cast<std::uint16_t>(0xE800 + random.below(0x1800));
    oracle.check(first, static_cast<std::uint16_t>(random.bits(16)));
  }
  EXPECT_TRUE(oracle.findings().by_kind.empty()) << oracle.findings().report();
  std::cout << "decoder oracle: " << oracle.checked() << " random 32-bit encodings, "
            << oracle.unpredictable() << " of them decoded by Capstone only" << std::endl;
}

}  // namespace
}  // namespace velmor::oracle
