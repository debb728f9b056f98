// What a decoded instruction reads, writes and may do: the questions the block cache and the
// machine's analyses ask.
#include <bit>

#include "cpu/decode.hpp"

namespace velmor::cpu {
namespace {

// Answers questions about a decoded Instruction from its op, registers, imm and flags, without
// executing it. Register sets are 16-bit masks with bit n for register n, so SP and LR together
// are 0x6000. written_registers and read_registers compare op with CmnImm and CmnReg, so they
// depend on the order of the Op enumerators: the shared data operations come first, immediate
// forms before register forms. changes_stack_pointer is derived from written_registers and follows
// any change made there.
constexpr std::uint16_t r(unsigned n) {
  return static_cast<std::uint16_t>(1u << n);
}

}  // namespace

bool is_compare(Op op) {
  switch (op) {
    case Op::TstImm:
    case Op::TeqImm:
    case Op::CmpImm:
    case Op::CmnImm:
    case Op::TstReg:
    case Op::TeqReg:
    case Op::CmpReg:
    case Op::CmnReg:
      return true;
    default:
      return false;
  }
}

// The table branches count as loads because they fetch their entry from memory.
bool Instruction::is_load() const {
  switch (op) {
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadLiteral:
    case Op::LoadIndexed:
    case Op::Ldrd:
    case Op::Ldm:
    case Op::Ldmdb:
    case Op::Tbb:
    case Op::Tbh:
    case Op::Ldrex:
    case Op::Ldrexb:
    case Op::Ldrexh:
      return true;
    default:
      return false;
  }
}

// The exclusive stores are included although they can fail and leave memory unchanged.
bool Instruction::may_store() const {
  switch (op) {
    case Op::StoreImm:
    case Op::StoreReg:
    case Op::StoreIndexed:
    case Op::Strd:
    case Op::Stm:
    case Op::Stmdb:
    case Op::Strex:
    case Op::Strexb:
    case Op::Strexh:
      return true;
    default:
      return false;
  }
}

// Describes a load whose address is one register plus a constant and which leaves its base alone.
// Register offsets, post-indexing and writeback give nothing.
std::optional<LoadAccess> Instruction::load_access() const {
  const auto w = static_cast<std::uint8_t>(width());
  switch (op) {
    case Op::LoadImm:
      return LoadAccess{rn, static_cast<std::int32_t>(imm), w};
    case Op::LoadLiteral:
      // The offset of a literal is already signed, unlike the distance and kAdd flag of
      // LoadIndexed.
      return LoadAccess{15, static_cast<std::int32_t>(imm), w};
    case Op::LoadIndexed:
      if (!has(inst_flag::kIndex) || has(inst_flag::kWriteback)) return std::nullopt;
      return LoadAccess{
          rn,
          has(inst_flag::kAdd) ? static_cast<std::int32_t>(imm) : -static_cast<std::int32_t>(imm),
          w};
    default:
      return std::nullopt;
  }
}

std::uint16_t Instruction::written_registers() const {
  const std::uint16_t base = has(inst_flag::kWriteback) ? r(rn) : 0;
  // Compares change only the flags; their rd field is not a destination.
  if (op <= Op::CmnReg) return is_compare(op) ? 0 : r(rd);
  switch (op) {
    case Op::MovPc:
    case Op::AddPc:
    case Op::Tbb:
    case Op::Tbh:
    case Op::B:
    case Op::BCond:
    case Op::Cbz:
    case Op::Cbnz:
    case Op::Bx:
      return r(15);
    case Op::Bl:
    case Op::Blx:
      return r(14) | r(15);
    case Op::Umull:
    case Op::Smull:
    case Op::Umlal:
    case Op::Smlal:
      return r(rd) | r(ra);
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadLiteral:
    case Op::LoadIndexed:
      return r(rd) | base;
    case Op::StoreImm:
    case Op::StoreReg:
    case Op::StoreIndexed:
    case Op::Strd:
    case Op::Stm:
    case Op::Stmdb:
      return base;
    case Op::Ldrd:
      return r(rd) | r(ra) | base;
    case Op::Ldm:
    case Op::Ldmdb:
      // The list is already a mask: loading R4 and the PC through SP with writeback gives 0x8010 |
      // 0x2000 = 0xA010.
      return static_cast<std::uint16_t>(imm) | base;
    case Op::Strex:
    case Op::Strexb:
    case Op::Strexh:
      return r(ra);
    case Op::Msr:
      // MSR has no destination field, so the special register number decides whether R13 counts as
      // written.
      return (imm == 8 || imm == 9 || imm == 20) ? r(13) : 0;
    case Op::It:
    case Op::Cps:
    case Op::Nop:
    case Op::Wfi:
    case Op::Svc:
    case Op::Bkpt:
    case Op::Undefined:
    case Op::NoCoprocessor:
    case Op::Clrex:
      return 0;
    // An op added without its own case is reported as writing rd.
    default:  // the other data operations, Mrs and the loads into rd
      return r(rd);
  }
}

std::uint16_t Instruction::read_registers() const {
  // The moves go first because their rn field names no source register; the range tests below
  // would report it as read.
  switch (op) {
    case Op::MovImm:
    case Op::MvnImm:
      return 0;
    case Op::MovReg:
    case Op::MvnReg:
      return r(rm);
    default:
      break;
  }
  if (op <= Op::CmnImm) return r(rn);
  if (op <= Op::CmnReg) return r(rn) | r(rm);
  switch (op) {
    case Op::LslReg:
    case Op::LsrReg:
    case Op::AsrReg:
    case Op::RorReg:
    case Op::Mul:
    case Op::Sdiv:
    case Op::Udiv:
    case Op::Umull:
    case Op::Smull:
    case Op::LoadReg:
    case Op::Tbb:
    case Op::Tbh:
      return r(rn) | r(rm);
    case Op::MovPc:
    case Op::Bx:
    case Op::Blx:
    case Op::Clz:
    case Op::Rbit:
    case Op::Rev:
    case Op::Rev16:
    case Op::Revsh:
    case Op::Sxtb:
    case Op::Sxth:
    case Op::Uxtb:
    case Op::Uxth:
      return r(rm);
    case Op::AddPc:
      return r(rm) | r(15);
    // These replace only part of rd, so its old value is an input too.
    case Op::Movt:
    case Op::Bfc:
      return r(rd);
    case Op::Mla:
    case Op::Mls:
      return r(rn) | r(rm) | r(ra);
    // The accumulating forms add to the old rd and ra pair, so both are read as well as written.
    case Op::Umlal:
    case Op::Smlal:
      return r(rn) | r(rm) | r(rd) | r(ra);
    case Op::Bfi:
      return r(rn) | r(rd);
    case Op::Ssat:
    case Op::Usat:
    case Op::Ubfx:
    case Op::Sbfx:
    case Op::LoadImm:
    case Op::LoadIndexed:
    case Op::Ldm:
    case Op::Ldmdb:
    case Op::Ldrex:
    case Op::Ldrexb:
    case Op::Ldrexh:
    case Op::Cbz:
    case Op::Cbnz:
    case Op::Msr:
      return r(rn);
    case Op::Ldrd:
      // A literal LDRD reports no register, just as LoadLiteral does through the default.
      return rn == 15 ? 0 : r(rn);
    case Op::StoreImm:
    case Op::StoreIndexed:
    // ra is left out because the exclusive stores only write their status to it.
    case Op::Strex:
    case Op::Strexb:
    case Op::Strexh:
      return r(rn) | r(rd);
    case Op::StoreReg:
      return r(rn) | r(rm) | r(rd);
    case Op::Strd:
      return r(rn) | r(rd) | r(ra);
    case Op::Stm:
    case Op::Stmdb:
      return r(rn) | static_cast<std::uint16_t>(imm);
    default:
      return 0;
  }
}

std::optional<std::uint32_t> Instruction::direct_target(std::uint32_t address) const {
  switch (op) {
    case Op::B:
    case Op::BCond:
    case Op::Bl:
    case Op::Cbz:
    case Op::Cbnz:
      // Offsets count from the instruction address plus 4, and the unsigned sum wraps: an imm of
      // 0xFFFFFFFC, or -4, branches to the instruction itself.
      return address + 4 + imm;
    default:
      return std::nullopt;
  }
}

unsigned Instruction::it_length() const {
  if (op != Op::It) return 0;
  // The lowest set bit of the mask ends the block: 0b1000 gives 4 - 3 = 1 instruction and 0b0001
  // gives 4. The mask must not be zero, or the subtraction would wrap.
  return 4 - static_cast<unsigned>(std::countr_zero(imm & 0xF));
}

// The value MSR writes is known only at run time, so numbers 16 to 19 count whatever the register
// holds. For CPS, ra alone decides.
bool Instruction::may_unmask() const {
  if (op == Op::Cps) return ra == 0;
  return op == Op::Msr && imm >= 16 && imm <= 19;
}

bool Instruction::changes_stack_pointer() const {
  return written_registers() & r(13);
}

}  // namespace velmor::cpu
