// The one Thumb-2 decoder of the core: a 16- or 32-bit ARMv7-M encoding into a compact decoded
// form, and the questions the machine's analyses ask of a decoded instruction.
//
// The decoded form keeps what execution needs and nothing of the encoding: which operation,
// its registers, an immediate, a shift, whether it sets the flags. Encodings that are not
// ARMv7-M instructions on a Cortex-M3 (no DSP extension, no FPU) decode as Undefined, the
// coprocessor space as NoCoprocessor.
#pragma once
#include <cstdint>
#include <optional>

namespace velmor::cpu {

enum class Op : std::uint8_t {
  // Data processing, second operand an immediate: result = rn OP imm (MOV/MVN: OP imm).
  AndImm,
  BicImm,
  OrrImm,
  OrnImm,
  EorImm,
  AddImm,
  AdcImm,
  SubImm,
  SbcImm,
  RsbImm,
  MovImm,
  MvnImm,
  TstImm,
  TeqImm,
  CmpImm,
  CmnImm,
  // Data processing, second operand rm shifted by an immediate (shift, shift_amount).
  AndReg,
  BicReg,
  OrrReg,
  OrnReg,
  EorReg,
  AddReg,
  AdcReg,
  SubReg,
  SbcReg,
  RsbReg,
  MovReg,
  MvnReg,
  TstReg,
  TeqReg,
  CmpReg,
  CmnReg,
  // rd = rn shifted by the bottom byte of rm.
  LslReg,
  LsrReg,
  AsrReg,
  RorReg,
  // The PC as destination of the 16-bit MOV and ADD: a branch (BranchWritePC).
  MovPc,
  AddPc,
  Adr,   // rd = Align(PC, 4) + imm (imm signed)
  Movt,  // rd[31:16] = imm
  // Multiply and divide: rd = rn * rm (Mla: + ra, Mls: ra -); long forms rd = RdLo, ra = RdHi.
  Mul,
  Mla,
  Mls,
  Umull,
  Smull,
  Umlal,
  Smlal,
  Sdiv,
  Udiv,
  // Saturation of (rn shifted by shift/shift_amount) to imm bits; Q set when it saturates.
  Ssat,
  Usat,
  // Bit fields: lsb in shift_amount, width in imm.
  Bfi,
  Bfc,
  Ubfx,
  Sbfx,
  // rd = f(rm); the extends rotate rm right by shift_amount first.
  Clz,
  Rbit,
  Rev,
  Rev16,
  Revsh,
  Sxtb,
  Sxth,
  Uxtb,
  Uxth,
  // Single loads and stores; `access` gives width and signedness. rd is the transfer register.
  LoadImm,      // [rn + imm]
  LoadReg,      // [rn + (rm << shift_amount)]
  LoadLiteral,  // [Align(PC, 4) + imm], imm signed
  LoadIndexed,  // imm8 forms: offset, pre- or post-indexed (flags), and LDRT (access)
  StoreImm,
  StoreReg,
  StoreIndexed,
  // Doubles: rd, ra = Rt, Rt2; rn == 15 is the literal form.
  Ldrd,
  Strd,
  // Multiple: rn, imm = register list, shift_amount = registers in it, kWriteback. PUSH is
  // Stmdb sp!, POP Ldm sp!.
  Ldm,
  Ldmdb,
  Stm,
  Stmdb,
  Tbb,
  Tbh,  // table [rn + rm] / [rn + 2*rm]
  // Exclusives: rd = Rt, ra = status (stores), rn, imm = offset (word forms).
  Ldrex,
  Ldrexb,
  Ldrexh,
  Strex,
  Strexb,
  Strexh,
  Clrex,
  // Branches: target = PC + imm (imm signed). Bx, Blx: rm. Cbz/Cbnz: rn.
  B,
  BCond,
  Bl,
  Bx,
  Blx,
  Cbz,
  Cbnz,
  It,   // cond = firstcond, imm = mask
  Msr,  // rn, imm = SYSm, ra = mask field
  Mrs,  // rd, imm = SYSm
  Cps,  // imm: bit 1 PRIMASK, bit 0 FAULTMASK; ra = 1 to disable (set the mask)
  Nop,  // NOP, YIELD, WFE, SEV, the other hints, PLD/PLI, DMB, DSB, ISB
  Wfi,
  Svc,
  Bkpt,  // imm: the immediate
  Undefined,
  NoCoprocessor,
};

enum class Shift : std::uint8_t { Lsl, Lsr, Asr, Ror, Rrx };

enum class Condition : std::uint8_t {
  Eq,
  Ne,
  Cs,
  Cc,
  Mi,
  Pl,
  Vs,
  Vc,
  Hi,
  Ls,
  Ge,
  Lt,
  Gt,
  Le,
  Always,
  Never
};

// Instruction::flags
namespace inst_flag {
inline constexpr std::uint8_t kSetFlags = 1 << 0;
inline constexpr std::uint8_t kCarrySet = 1 << 1;    // an immediate's carry out (ThumbExpandImm)
inline constexpr std::uint8_t kCarryKnown = 1 << 2;  // kCarrySet is the carry out; else C kept
inline constexpr std::uint8_t kIndex = 1 << 3;       // offset applied before the access
inline constexpr std::uint8_t kAdd = 1 << 4;         // offset added (else subtracted)
inline constexpr std::uint8_t kWriteback = 1 << 5;
}  // namespace inst_flag

// Instruction::access, for the single loads and stores.
namespace access {
inline constexpr std::uint8_t kWidthMask = 7;  // 1, 2 or 4 bytes
inline constexpr std::uint8_t kSigned = 1 << 3;
inline constexpr std::uint8_t kUnprivileged = 1 << 4;  // LDRT, STRT and their sizes
inline constexpr std::uint8_t kToPc = 1 << 5;          // LDR pc: LoadWritePC
}  // namespace access

// Where an instruction stands in an IT block: its 16-bit forms set the flags only outside one,
// and a branch inside one must be its last instruction.
enum class ItPosition : std::uint8_t { Outside, Inside, Last };

// A load with a base register and an immediate offset, or a literal (base 15: the address is
// Align(PC, 4) + offset, see literal_address()).
struct LoadAccess {
  std::uint8_t base = 0;
  std::int32_t offset = 0;
  std::uint8_t width = 4;
};

struct Instruction {
  Op op = Op::Undefined;
  std::uint8_t size = 2;  // bytes
  std::uint8_t rd = 0, rn = 0, rm = 0, ra = 0;
  Shift shift = Shift::Lsl;
  std::uint8_t shift_amount = 0;
  std::uint8_t flags = 0;   // inst_flag
  std::uint8_t access = 0;  // access
  Condition cond = Condition::Always;
  std::uint32_t imm = 0;

  bool sets_flags() const { return flags & inst_flag::kSetFlags; }
  bool has(std::uint8_t flag) const { return flags & flag; }
  unsigned width() const { return access & access::kWidthMask; }

  bool is_load() const;
  bool may_store() const;
  // Loads with a base register + immediate offset (no writeback) or a PC-relative literal.
  std::optional<LoadAccess> load_access() const;
  // Registers written, as a mask; bit 15 for a write to the PC (a branch).
  std::uint16_t written_registers() const;
  // Registers read as data, as a mask (r15: the instruction reads the PC as PC + 4).
  std::uint16_t read_registers() const;
  bool is_branch() const { return written_registers() & (1u << 15); }
  bool is_call() const { return op == Op::Bl || op == Op::Blx; }
  // B, B<c>, BL, CBZ, CBNZ: the target when the instruction is at `address`.
  std::optional<std::uint32_t> direct_target(std::uint32_t address) const;
  bool is_it() const { return op == Op::It; }
  unsigned it_length() const;  // instructions an IT governs (1-4), 0 for others
  // CPSIE, MSR to PRIMASK, BASEPRI, BASEPRI_MAX or FAULTMASK.
  bool may_unmask() const;
  // MSR and CPS: the special registers; r13 written or MSP/PSP/CONTROL changed.
  bool changes_special_registers() const { return op == Op::Msr || op == Op::Cps; }
  bool changes_stack_pointer() const;
  // B<c>, CBZ and CBNZ branch on a condition; instructions an IT governs do too, which the IT
  // tells (it_condition()).
  bool is_conditional_branch() const { return op == Op::BCond || op == Op::Cbz || op == Op::Cbnz; }
  std::uint32_t literal_address(std::uint32_t address) const { return ((address + 4) & ~3u) + imm; }
};

// TST, TEQ, CMP and CMN: data processing that only sets the flags.
bool is_compare(Op op);

// 2 or 4: the size of the instruction whose first halfword is `first`.
inline unsigned instruction_size(std::uint16_t first) {
  return (first >> 11) >= 0b11101 ? 4 : 2;
}

// Decodes the instruction whose halfwords are `first` and `second` (unused for a 16-bit one).
Instruction decode(std::uint16_t first, std::uint16_t second,
                   ItPosition position = ItPosition::Outside);

// IT state (ITSTATE as EPSR holds it) after one instruction of an IT block.
inline std::uint8_t it_advance(std::uint8_t itstate) {
  if ((itstate & 7) == 0) return 0;
  return static_cast<std::uint8_t>((itstate & 0xE0) | ((itstate << 1) & 0x1F));
}
inline ItPosition it_position(std::uint8_t itstate) {
  if ((itstate & 0xF) == 0) return ItPosition::Outside;
  return (itstate & 0xF) == 0x8 ? ItPosition::Last : ItPosition::Inside;
}
// The condition of the instruction an IT state governs (its top four bits).
inline Condition it_condition(std::uint8_t itstate) {
  return static_cast<Condition>(itstate >> 4);
}

}  // namespace velmor::cpu
