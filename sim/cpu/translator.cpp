#include "cpu/translator.hpp"

#if defined(__x86_64__)
#include <bit>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "cpu/execute.hpp"
#include "cpu/taken_branch.hpp"
#include "cpu/x86_emitter.hpp"

namespace velmor::cpu {
namespace {

using namespace x86;

// Where translated code finds the execution state: offsets into CoreState, whose address it
// is given in rdi as every handler is.
struct Layout {
  std::int32_t reg[16];
  std::int32_t n, z, c, v;
  std::int32_t sram, sram_base, sram_end[5];
  std::int32_t flash, flash_base, flash_end[5];
  std::int32_t sram_code_page_count;
  std::int32_t done, chain_end;
  std::int32_t quiet_from, quiet_target, quiet_left;
  std::int32_t flash_size, flash_starts;
};

const Layout& layout() {
  static const Layout kLayout = [] {
    const CoreState s;
    const auto offset = [&s](const void* member) {
      return static_cast<std::int32_t>(static_cast<const char*>(member) -
                                       reinterpret_cast<const char*>(&s));
    };
    Layout l{};
    for (int i = 0; i < 16; ++i) l.reg[i] = offset(&s.r.r[i]);
    l.n = offset(&s.r.n);
    l.z = offset(&s.r.z);
    l.c = offset(&s.r.c);
    l.v = offset(&s.r.v);
    l.sram = offset(&s.sram);
    l.sram_base = offset(&s.sram_base);
    l.flash = offset(&s.flash);
    l.flash_base = offset(&s.flash_base);
    for (int w = 0; w < 5; ++w) {
      l.sram_end[w] = offset(&s.sram_end[w]);
      l.flash_end[w] = offset(&s.flash_end[w]);
    }
    l.sram_code_page_count = offset(&s.sram_code_page_count);
    l.done = offset(&s.done);
    l.chain_end = offset(&s.chain_end);
    l.quiet_from = offset(&s.quiet.from);
    l.quiet_target = offset(&s.quiet.target);
    l.quiet_left = offset(&s.quiet.left);
    l.flash_size = offset(&s.flash_size);
    l.flash_starts = offset(&s.flash_starts);
    return l;
  }();
  return kLayout;
}

constexpr Reg kState = rdi;
// Host registers for guest registers, those that need no saving first. rax, rcx and rdx are
// the scratch registers of every instruction.
constexpr Reg kPool[] = {rsi, r8, r9, r10, r11, rbx, rbp, r12, r13, r14, r15};
constexpr unsigned kPoolSize = sizeof(kPool) / sizeof(kPool[0]);
constexpr unsigned kMinInstructions = 2;

bool callee_saved(Reg r) {
  return r == rbx || r == rbp || r >= r12;
}

bool is_logical(unsigned alu) {
  // And, Bic, Orr, Orn, Eor, (Add, Adc, Sub, Sbc, Rsb), Mov, Mvn, Tst, Teq, (Cmp, Cmn)
  return alu <= 4 || (alu >= 10 && alu <= 13);
}

// The register list of a multiple transfer this translator takes: r15 absent, and for a load
// that writes its base back, the base absent too.
bool plain_list(const Instruction& in) {
  const auto list = static_cast<std::uint16_t>(in.imm);
  if (list == 0 || (list & 0x8000) || in.rn == 15) return false;
  const bool load = in.op == Op::Ldm || in.op == Op::Ldmdb;
  return !(load && in.has(inst_flag::kWriteback) && (list & (1u << in.rn)));
}

// Whether the translator takes `in` (the registers it names apart; see plan()).
bool translatable(const Instruction& in) {
  const std::uint16_t used = in.read_registers() | in.written_registers();
  if (in.op <= Op::CmnReg) return !(used & 0x8000);
  switch (in.op) {
    case Op::LslReg:
    case Op::LsrReg:
    case Op::AsrReg:
    case Op::RorReg:
    case Op::Mul:
    case Op::Mla:
    case Op::Mls:
    case Op::Umull:
    case Op::Smull:
    case Op::Umlal:
    case Op::Smlal:
    case Op::Sdiv:
    case Op::Udiv:
    case Op::Movt:
    case Op::Uxtb:
    case Op::Uxth:
    case Op::Sxtb:
    case Op::Sxth:
      return !(used & 0x8000);
    case Op::Adr:
    case Op::Nop:
    case Op::It:
      return true;
    case Op::LoadImm:
    case Op::LoadReg:
    case Op::LoadIndexed:
    case Op::LoadLiteral:
    case Op::StoreImm:
    case Op::StoreReg:
    case Op::StoreIndexed:
      return !(in.access & (access::kUnprivileged | access::kToPc)) && !(used & 0x8000);
    case Op::Ldrd:
    case Op::Strd:
      return in.rn != 15 && !(used & 0x8000);
    case Op::Ldm:
    case Op::Ldmdb:
    case Op::Stm:
    case Op::Stmdb:
      return plain_list(in);
    default:
      return false;
  }
}

// A branch that may end a translated run: the host code decides it and goes on through the
// handler of a taken direct branch (the chain into the next block) or, not taken, the entry
// after it. BL only when it closes no loop, as a taken B of the same offset would ask.
bool ends_run(const Instruction& in) {
  switch (in.op) {
    case Op::BCond:
    case Op::Cbz:
    case Op::Cbnz:
      return true;
    case Op::Bl:
      return !closes_loop(in);
    case Op::Bx:
    case Op::Blx:
      return in.rm != 15;
    case Op::Ldm:  // POP with the PC
      return in.rn == 13 && in.has(inst_flag::kWriteback) && (in.imm & 0x8000) &&
             !(in.imm & (1u << 13));
    default:
      return false;
  }
}

// The handler of a taken B to the same target as `in`: the chain into the block there, asking
// the machine first when it closes a loop, as the branch's own handler does when taken.
Handler taken_handler(const Instruction& in) {
  Instruction b = in;
  b.op = Op::B;
  b.cond = Condition::Always;
  return handler_for(b);
}

class BlockTranslation {
 public:
  // The instructions from entry `start` on.
  BlockTranslation(std::span<const Entry> block, std::size_t start, EntryKind (*kind)(const Entry&))
      : block_(block), start_(start), kind_(kind), l_(layout()) {}

  // The host code, or nothing when too few instructions from `start` on can be translated.
  std::optional<std::vector<std::uint8_t>> translate() {
    if (!plan()) return std::nullopt;
    prologue();
    for (std::size_t k = start_; k < end_;) {
      k = emit_entry(k);
      if (!ok_) return std::nullopt;
    }
    if (branch_) {
      if (!branch()) return std::nullopt;
    } else if (kind_(block_[end_]) == EntryKind::FallThrough) {
      fall_through(end_);
    } else {
      leave(end_, dirty_, nullptr);
    }
    for (auto& cold : cold_) cold();
    for (const Exit& exit : exits_) {
      x_.bind(exit.label);
      leave(exit.entry, exit.dirty, block_[exit.entry].run);
    }
    return x_.bytes();
  }
  // The first entry after the translated ones (valid once translate() gave code).
  std::size_t end() const { return branch_ ? end_ + 1 : end_; }

 private:
  struct Exit {
    Label label;
    std::size_t entry;
    std::uint16_t dirty;
  };

  // The entries to translate (block_[0, end_)) and the host register of each guest register
  // they use.
  bool plan() {
    std::uint16_t used = 0, loaded = 0;
    unsigned instructions = 0;
    std::size_t k = start_;
    for (; k < block_.size(); ++k) {
      const Entry& e = block_[k];
      const EntryKind kind = kind_(e);
      if (kind == EntryKind::AlignSp && (used & (1u << 13))) continue;
      // A guard and the instruction of an IT block it guards, translated together.
      const bool guarded = kind == EntryKind::Guard && k + 1 < block_.size() &&
                           kind_(block_[k + 1]) == EntryKind::Instruction;
      const Instruction& in = guarded ? block_[k + 1].in : e.in;
      if ((kind != EntryKind::Instruction && !guarded) || !translatable(in)) break;
      // What an instruction that may not run writes must hold its value before: loaded too.
      const std::uint16_t read = in.read_registers() | (guarded ? in.written_registers() : 0);
      const std::uint16_t more = used | read | in.written_registers();
      if (static_cast<unsigned>(std::popcount(more)) > kPoolSize) break;
      loaded |= read & ~used;  // read before anything here wrote it
      used = more;
      ++instructions;
      if (guarded) ++k;
    }
    if (k < block_.size() && kind_(block_[k]) == EntryKind::Instruction &&
        block_[k].it_before == 0 && ends_run(block_[k].in)) {
      const std::uint16_t more =
          used | block_[k].in.read_registers() | (block_[k].in.written_registers() & 0x7FFF);
      if (static_cast<unsigned>(std::popcount(more)) <= kPoolSize) {
        loaded |= block_[k].in.read_registers() & ~used;
        used = more;
        branch_ = true;
        ++instructions;
      }
    }
    if (instructions < kMinInstructions) return false;
    end_ = k;
    unsigned next = 0;
    for (unsigned g = 0; g < 15; ++g) {
      if (used & (1u << g)) host_[g] = kPool[next++];
    }
    used_ = used;
    loaded_ = loaded;
    return true;
  }

  Reg h(unsigned guest) {
    if (guest >= 15 || !(used_ & (1u << guest))) {
      ok_ = false;
      return rax;
    }
    return host_[guest];
  }
  Mem reg_slot(unsigned guest) const { return at(kState, l_.reg[guest]); }
  Mem flag(std::int32_t offset) const { return at(kState, offset); }

  // The guest registers read before they are written are loaded; the others hold their
  // values once written (nothing here writes conditionally).
  void prologue() {
    for (unsigned g = 0; g < 15; ++g) {
      if (!(used_ & (1u << g))) continue;
      if (callee_saved(host_[g])) x_.push(host_[g]);
    }
    for (unsigned g = 0; g < 15; ++g) {
      if (loaded_ & (1u << g)) x_.load(host_[g], reg_slot(g));
    }
  }

  // Back to the entries at `entry`, with the guest registers in `dirty` written back, through
  // `handler`: an instruction's own, for one that goes the general way; a taken branch's; or,
  // null, after the last translated instruction, the entry's handler as it is then (which may
  // be host code for the instructions from there).
  void leave(std::size_t entry, std::uint16_t dirty, Handler handler) {
    write_back(dirty);
    x_.mov64(rsi, reinterpret_cast<std::uint64_t>(&block_[entry]));
    if (!handler) {
      x_.jump(at(rsi, static_cast<std::int32_t>(offsetof(Entry, run))));
      return;
    }
    x_.mov64(rax, reinterpret_cast<std::uint64_t>(handler));
    x_.jump(rax);
  }

  void write_back(std::uint16_t dirty) {
    for (unsigned g = 0; g < 15; ++g) {
      if (dirty & (1u << g)) x_.store(reg_slot(g), host_[g]);
    }
    for (int g = 14; g >= 0; --g) {
      if ((used_ & (1u << g)) && callee_saved(host_[g])) x_.pop(host_[g]);
    }
  }

  // Straight into the block the entry at `entry` links to (Entry::link), as chain.hpp's
  // continue_direct() and fall_through() go: when the chain may run all of it, with `advance`
  // instructions of this block counted; else through `slow`, that entry's handler for it.
  // With a `loop` (taken_branch.hpp's take_loop()), only for a round the machine let the core
  // take without asking, which it then counts.
  struct Loop {
    std::uint32_t from, target;
  };
  void chain(std::size_t entry, std::int32_t advance, Handler slow,
             std::optional<Loop> loop = std::nullopt) {
    write_back(dirty_);
    x_.mov64(rsi, reinterpret_cast<std::uint64_t>(&block_[entry]));
    std::vector<Label> slowly;
    if (loop) {
      x_.compare(at(kState, l_.quiet_left), 0);
      slowly.push_back(x_.jump_if(kEqual));
      x_.compare(at(kState, l_.quiet_from), loop->from);
      slowly.push_back(x_.jump_if(kNotEqual));
      x_.compare(at(kState, l_.quiet_target), loop->target);
      slowly.push_back(x_.jump_if(kNotEqual));
    }
    x_.load64(rax, at(rsi, static_cast<std::int32_t>(offsetof(Entry, link))));
    x_.load_zero_extended(rcx, at(rax, static_cast<std::int32_t>(offsetof(Entry, remaining))), 2);
    x_.load64(rdx, at(kState, l_.done));
    x_.alu64(Alu::Add, rdx, advance);
    x_.alu64(Alu::Add, rcx, rdx);
    x_.alu64(Alu::Cmp, rcx, at(kState, l_.chain_end));
    slowly.push_back(x_.jump_if(kAbove));
    if (loop) x_.add_to(at(kState, l_.quiet_left), -1);
    x_.store64(at(kState, l_.done), rdx);
    x_.mov64(rsi, rax);
    x_.jump(at(rsi, static_cast<std::int32_t>(offsetof(Entry, run))));
    for (const Label& label : slowly) x_.bind(label);
    x_.mov64(rax, reinterpret_cast<std::uint64_t>(slow));
    x_.jump(rax);
  }

  // On from the end of the block (entry `end`, after the last instruction) into the next.
  void fall_through(std::size_t end) {
    chain(end, block_[end].index, block_[end].run);
  }

  // The branch at end_, taken: into the block at its target, through the machine's question
  // when it closes a loop the machine has not let it go round.
  void take(const Instruction& in) {
    const Entry& e = block_[end_];
    std::optional<Loop> loop;
    if (closes_loop(in)) loop = Loop{e.pc, e.pc + 4 + in.imm};
    chain(end_, e.index + 1, taken_handler(in), loop);
  }

  // The branch at end_: taken, on through taken_handler(); not taken, the entry after it.
  bool branch() {
    current_ = end_;
    const Instruction& in = block_[end_].in;
    if (in.op == Op::Bx || in.op == Op::Blx || in.op == Op::Ldm) {
      indirect(in);
      return ok_;
    }
    if (in.op == Op::Bl) {
      x_.mov(h(14), (block_[end_].pc + 4) | 1u);
      dirty_ |= 1u << 14;
      take(in);
      return ok_;
    }
    Cond taken;
    if (in.op == Op::BCond) {
      taken = condition(in.cond);
    } else {
      x_.test(h(in.rn), h(in.rn));
      taken = in.op == Op::Cbz ? kEqual : kNotEqual;
    }
    const Label jump = x_.jump_if(taken);
    if (kind_(block_[end_ + 1]) == EntryKind::FallThrough) {
      fall_through(end_ + 1);
    } else {
      leave(end_ + 1, dirty_, nullptr);
    }
    x_.bind(jump);
    take(in);
    return ok_;
  }

  // BX, BLX and POP with the PC at end_, as chain.hpp's bx_continue(), continue_at() and
  // load_continue() go: into the block in flash at a Thumb target when the chain may run all
  // of it. Anything else (a target that leaves Thumb state or may be an exception return, a
  // block not yet decoded, the chain's end) goes to the instruction's own handler before any
  // of its effects, which then makes it the general way.
  void indirect(const Instruction& in) {
    const Entry& e = block_[end_];
    const std::uint16_t dirty_before = dirty_;
    std::vector<Label> slowly;
    const auto slow_if = [&](Cond cond) { slowly.push_back(x_.jump_if(cond)); };
    const bool pop = in.op == Op::Ldm;
    const auto list = static_cast<std::uint16_t>(in.imm);
    const auto bytes = static_cast<std::uint32_t>(4 * std::popcount(list));
    if (pop) {
      // rdx: the host address of the words (find_for_load() leaves offset and array apart).
      x_.mov(rax, h(13));
      x_.test(rax, 3u);
      exit_if(kNotEqual);
      find_for_load(4, bytes, false, [] {});
      x_.alu64(Alu::Add, rdx, rcx);
      x_.load(rax, at(rdx, static_cast<std::int32_t>(bytes - 4)));
    } else {
      x_.mov(rax, h(in.rm));
    }
    x_.test(rax, 1u);
    slow_if(kEqual);  // to ARM state: INVSTATE on the next instruction
    if (in.op != Op::Blx) {
      x_.alu(Alu::Cmp, rax, 0xF0000000u);
      slow_if(kAboveOrEqual);  // may be an exception return
    }
    // The block at the target, from the flash lookup (CoreState::flash_starts).
    x_.alu(Alu::And, rax, ~1u);
    x_.mov(rcx, rax);
    x_.alu(Alu::Sub, rcx, at(kState, l_.flash_base));
    x_.alu(Alu::Cmp, rcx, at(kState, l_.flash_size));
    slow_if(kAboveOrEqual);
    x_.shift(Rotate::Shr, rcx, 1);
    x_.shift(Rotate::Shl, rcx, 3);  // a pointer a halfword
    x_.load64(rax, at(kState, l_.flash_starts));
    x_.load64(rax, at(rax, rcx));
    x_.alu64(Alu::Test, rax, rax);
    slow_if(kEqual);
    const std::int32_t advance = e.index + 1;
    x_.load_zero_extended(rcx, at(rax, static_cast<std::int32_t>(offsetof(Entry, remaining))), 2);
    x_.alu64(Alu::Add, rcx, advance);
    x_.alu64(Alu::Add, rcx, at(kState, l_.done));
    x_.alu64(Alu::Cmp, rcx, at(kState, l_.chain_end));
    slow_if(kAbove);
    // Committed: the instruction's effects, then on into the block.
    if (pop) {
      std::int32_t offset = 0;
      for (unsigned g = 0; g < 15; ++g) {
        if (!(list & (1u << g))) continue;
        x_.load(h(g), at(rdx, offset));
        offset += 4;
      }
      x_.alu(Alu::Add, h(13), bytes);
    } else if (in.op == Op::Blx) {
      x_.mov(h(14), (e.pc + 2) | 1u);
    }
    dirty_ |= in.written_registers() & 0x7FFF;
    write_back(dirty_);
    x_.add_to64(at(kState, l_.done), advance);
    x_.mov64(rsi, rax);
    x_.jump(at(rsi, static_cast<std::int32_t>(offsetof(Entry, run))));
    for (const Label& label : slowly) x_.bind(label);
    leave(end_, dirty_before, e.run);
  }

  // The x86 condition that holds when ARM condition `cond` does: straight from the host's
  // flags when the instruction before left them as a subtraction does (C is NOT borrow),
  // else worked out from the flags in the registers.
  Cond condition(Condition cond) {
    static constexpr Cond kAfterSubtraction[] = {
        kEqual, kNotEqual, kAboveOrEqual, kBelow, kSign, kNoSign, kOverflow, kNoOverflow,
        kAbove, kBelowOrEqual, kGreaterOrEqual, kLess, kGreater, kLessOrEqual};
    const auto c = static_cast<unsigned>(cond);
    if (host_flags_ == HostFlags::Subtraction) return kAfterSubtraction[c];
    const auto byte = [&](Reg to, std::int32_t offset) {
      x_.load_zero_extended(to, flag(offset), 1);
    };
    const bool inverse = c & 1;  // the odd conditions are the even ones negated
    switch (cond) {
      case Condition::Eq:
      case Condition::Ne:
        x_.compare8(flag(l_.z), 0);
        return inverse ? kEqual : kNotEqual;
      case Condition::Cs:
      case Condition::Cc:
        x_.compare8(flag(l_.c), 0);
        return inverse ? kEqual : kNotEqual;
      case Condition::Mi:
      case Condition::Pl:
        x_.compare8(flag(l_.n), 0);
        return inverse ? kEqual : kNotEqual;
      case Condition::Vs:
      case Condition::Vc:
        x_.compare8(flag(l_.v), 0);
        return inverse ? kEqual : kNotEqual;
      case Condition::Hi:
      case Condition::Ls:  // C set and Z clear: C > Z
        byte(rax, l_.c);
        byte(rcx, l_.z);
        x_.alu(Alu::Cmp, rax, rcx);
        return inverse ? kBelowOrEqual : kAbove;
      case Condition::Ge:
      case Condition::Lt:  // N == V
        byte(rax, l_.n);
        byte(rcx, l_.v);
        x_.alu(Alu::Cmp, rax, rcx);
        return inverse ? kNotEqual : kEqual;
      default:  // Gt, Le: Z clear and N == V
        byte(rax, l_.n);
        byte(rcx, l_.v);
        x_.alu(Alu::Xor, rax, rcx);
        byte(rcx, l_.z);
        x_.alu(Alu::Or, rax, rcx);
        return inverse ? kNotEqual : kEqual;
    }
  }

  // A jump, taken when `cond` holds, out of the host code to run entry k the general way.
  void exit_if(Cond cond) {
    exits_.push_back({x_.jump_if(cond), current_, dirty_});
  }

  // Emits the entry at k, and the instruction after it if it is a guard; the entry after those.
  std::size_t emit_entry(std::size_t k) {
    if (kind_(block_[k]) != EntryKind::Guard) {
      emit(k);
      return k + 1;
    }
    // Over the instruction when its condition fails. The host's flags after it are those of
    // either way, so the next condition is worked out from the registers.
    const Cond holds = condition(it_condition(block_[k].it_before));
    const Label skip = x_.jump_if(static_cast<Cond>(holds ^ 1));
    emit(k + 1);
    x_.bind(skip);
    host_flags_ = HostFlags::Other;
    return k + 2;
  }

  bool emit(std::size_t k) {
    current_ = k;
    host_flags_ = HostFlags::Other;  // data() says when it leaves a subtraction's
    const Entry& e = block_[k];
    if (kind_(e) == EntryKind::AlignSp) {
      x_.alu(Alu::And, h(13), ~3u);
      return ok_;
    }
    const Instruction& in = e.in;
    if (in.op <= Op::CmnReg) {
      data(in);
    } else {
      switch (in.op) {
        case Op::LslReg:
        case Op::LsrReg:
        case Op::AsrReg:
        case Op::RorReg:
          shift_by_register(in);
          break;
        case Op::Mul:
        case Op::Mla:
        case Op::Mls:
          multiply(in);
          break;
        case Op::Umull:
        case Op::Smull:
        case Op::Umlal:
        case Op::Smlal:
          multiply_long(in);
          break;
        case Op::Sdiv:
        case Op::Udiv:
          divide(in);
          break;
        case Op::Movt:
          x_.mov(rax, h(in.rd));
          x_.alu(Alu::And, rax, 0xFFFFu);
          x_.alu(Alu::Or, rax, in.imm << 16);
          x_.mov(h(in.rd), rax);
          break;
        case Op::Uxtb:
        case Op::Uxth:
        case Op::Sxtb:
        case Op::Sxth:
          extend(in);
          break;
        case Op::Adr:
          x_.mov(h(in.rd), in.literal_address(e.pc));
          break;
        case Op::Nop:
        case Op::It:  // its ITSTATE is carried by the entries after it
          break;
        case Op::Ldm:
        case Op::Ldmdb:
        case Op::Stm:
        case Op::Stmdb:
          multiple(in);
          break;
        case Op::Ldrd:
        case Op::Strd:
          dual(in);
          break;
        default:
          single(e);
          break;
      }
    }
    dirty_ |= in.written_registers() & 0x7FFF;
    return ok_;
  }

  // ---- Flags ----
  void flags_nz() {
    x_.set(kSign, flag(l_.n));
    x_.set(kEqual, flag(l_.z));
  }
  // After x86 add/adc: the same C and V as AddWithCarry.
  void flags_add() {
    flags_nz();
    x_.set(kBelow, flag(l_.c));
    x_.set(kOverflow, flag(l_.v));
  }
  // After x86 sub/sbb: C is NOT borrow.
  void flags_subtract() {
    flags_nz();
    x_.set(kAboveOrEqual, flag(l_.c));
    x_.set(kOverflow, flag(l_.v));
  }
  void carry_in() {  // CF = C
    x_.compare8(flag(l_.c), 1);
    x_.complement_carry();
  }
  void borrow_in() {  // CF = NOT C
    x_.compare8(flag(l_.c), 1);
  }

  // ---- Data processing ----
  // rm shifted by its immediate into ecx; with `carry_out`, C takes the shifter's carry (a
  // logical operation that sets the flags, on a shifted register).
  void shifted_operand(const Instruction& in, bool carry_out) {
    x_.mov(rcx, h(in.rm));
    const std::uint8_t n = in.shift_amount;
    if (n == 0) return;  // LSL #0: no carry out, C kept
    switch (in.shift) {
      case Shift::Lsl:
        x_.shift(Rotate::Shl, rcx, n);
        break;
      case Shift::Lsr:
      case Shift::Asr:
        if (n == 32) {
          x_.bit_test(rcx, 31);
          if (carry_out) x_.set(kBelow, flag(l_.c));
          if (in.shift == Shift::Lsr) {
            x_.alu(Alu::Xor, rcx, rcx);
          } else {
            x_.shift(Rotate::Sar, rcx, 31);
          }
          return;
        }
        x_.shift(in.shift == Shift::Lsr ? Rotate::Shr : Rotate::Sar, rcx, n);
        break;
      case Shift::Ror:
        x_.shift(Rotate::Ror, rcx, n);
        break;
      case Shift::Rrx:
        carry_in();
        x_.shift(Rotate::Rcr, rcx, 1);
        break;
    }
    if (carry_out) x_.set(kBelow, flag(l_.c));
  }

  void data(const Instruction& in) {
    const bool immediate = in.op <= Op::CmnImm;
    const unsigned alu = static_cast<unsigned>(in.op) -
                         static_cast<unsigned>(immediate ? Op::AndImm : Op::AndReg);
    const bool s = in.sets_flags();
    if (!immediate) shifted_operand(in, s && is_logical(alu));
    const auto apply = [&](Alu op) {
      if (immediate) {
        x_.alu(op, rax, in.imm);
      } else {
        x_.alu(op, rax, rcx);
      }
    };
    const auto apply_inverted = [&](Alu op) {
      if (immediate) {
        x_.alu(op, rax, ~in.imm);
      } else {
        x_.not_(rcx);
        x_.alu(op, rax, rcx);
      }
    };
    const auto move = [&](bool inverted) {
      if (immediate) {
        x_.mov(rax, inverted ? ~in.imm : in.imm);
      } else {
        x_.mov(rax, rcx);
        if (inverted) x_.not_(rax);
      }
      if (s) x_.test(rax, rax);
    };
    if (alu != 10 && alu != 11) x_.mov(rax, h(in.rn));
    switch (alu) {
      case 0:  // And
      case 12:  // Tst
        apply(Alu::And);
        break;
      case 1:  // Bic
        apply_inverted(Alu::And);
        break;
      case 2:  // Orr
        apply(Alu::Or);
        break;
      case 3:  // Orn
        apply_inverted(Alu::Or);
        break;
      case 4:  // Eor
      case 13:  // Teq
        apply(Alu::Xor);
        break;
      case 5:  // Add
      case 15:  // Cmn
        apply(Alu::Add);
        break;
      case 6:  // Adc
        carry_in();
        apply(Alu::Adc);
        break;
      case 7:  // Sub
      case 14:  // Cmp
        apply(Alu::Sub);
        break;
      case 8:  // Sbc
        borrow_in();
        apply(Alu::Sbb);
        break;
      case 9:  // Rsb
        if (immediate) {
          x_.mov(rdx, in.imm);
        } else {
          x_.mov(rdx, rcx);
        }
        x_.alu(Alu::Sub, rdx, rax);
        x_.mov(rax, rdx);
        break;
      case 10:  // Mov
        move(false);
        break;
      default:  // Mvn
        move(true);
        break;
    }
    if (s) {
      if (is_logical(alu)) {
        flags_nz();
        if (immediate && in.has(inst_flag::kCarryKnown)) {
          x_.store8(flag(l_.c), in.has(inst_flag::kCarrySet) ? 1 : 0);
        }
      } else if (alu == 5 || alu == 6 || alu == 15) {
        flags_add();
      } else {
        flags_subtract();
        host_flags_ = HostFlags::Subtraction;
      }
    }
    if (alu < 12 || alu > 15) x_.mov(h(in.rd), rax);
  }

  // rd = rn shifted by the bottom byte of rm, as shift_c() gives it: by 0 the value and C
  // unchanged; by 32 or more what the ARM shift gives, where x86 would take the count mod 32.
  void shift_by_register(const Instruction& in) {
    const bool s = in.sets_flags();
    const auto carry_from = [&](Cond cond) {
      if (s) x_.set(cond, flag(l_.c));
    };
    x_.mov(rcx, h(in.rm));
    x_.alu(Alu::And, rcx, 0xFFu);
    x_.mov(rax, h(in.rn));
    const Label by_zero = x_.jump_if_zero(rcx);
    std::vector<Label> done;
    if (in.op == Op::RorReg) {
      x_.alu(Alu::And, rcx, 31u);
      const Label whole_turns = x_.jump_if(kEqual);
      x_.shift_by_cl(Rotate::Ror, rax);
      carry_from(kBelow);  // bit 31 of the result
      done.push_back(x_.jump());
      x_.bind(whole_turns);  // the value, C = its bit 31
      x_.bit_test(rax, 31);
      carry_from(kBelow);
    } else {
      x_.alu(Alu::Cmp, rcx, 32u);
      const Label far = x_.jump_if(kAboveOrEqual);
      x_.shift_by_cl(in.op == Op::LslReg ? Rotate::Shl : in.op == Op::LsrReg ? Rotate::Shr : Rotate::Sar,
                     rax);
      carry_from(kBelow);  // the last bit shifted out
      done.push_back(x_.jump());
      x_.bind(far);
      if (in.op == Op::AsrReg) {  // every bit the sign, C too
        x_.bit_test(rax, 31);
        carry_from(kBelow);
        x_.shift(Rotate::Sar, rax, 31);
      } else {
        // By exactly 32 C is the last bit out (bit 0 for LSL, bit 31 for LSR), beyond it 0.
        x_.bit_test(rax, in.op == Op::LslReg ? 0 : 31);
        x_.set(kBelow, rdx);
        x_.zero_extend(rdx, rdx, 1);
        x_.alu(Alu::Cmp, rcx, 32u);
        x_.set(kEqual, rcx);
        x_.zero_extend(rcx, rcx, 1);
        x_.alu(Alu::And, rdx, rcx);
        if (s) x_.store8(flag(l_.c), rdx);
        x_.alu(Alu::Xor, rax, rax);
      }
    }
    for (const Label& label : done) x_.bind(label);
    x_.bind(by_zero);
    if (s) {
      x_.test(rax, rax);
      flags_nz();
    }
    x_.mov(h(in.rd), rax);
  }

  // ---- Multiplies, divides, extends ----
  void multiply(const Instruction& in) {
    x_.mov(rax, h(in.rn));
    x_.imul(rax, h(in.rm));
    if (in.op == Op::Mla) {
      x_.alu(Alu::Add, rax, h(in.ra));
    } else if (in.op == Op::Mls) {
      x_.mov(rdx, h(in.ra));
      x_.alu(Alu::Sub, rdx, rax);
      x_.mov(rax, rdx);
    } else if (in.sets_flags()) {
      x_.test(rax, rax);
      flags_nz();
    }
    x_.mov(h(in.rd), rax);
  }

  // rd = RdLo, ra = RdHi.
  void multiply_long(const Instruction& in) {
    x_.mov(rax, h(in.rn));
    x_.mul_wide(h(in.rm), in.op == Op::Smull || in.op == Op::Smlal);
    if (in.op == Op::Umlal || in.op == Op::Smlal) {
      x_.alu(Alu::Add, rax, h(in.rd));
      x_.alu(Alu::Adc, rdx, h(in.ra));
    }
    x_.mov(h(in.rd), rax);
    x_.mov(h(in.ra), rdx);
  }

  // A divide by zero (a result of 0, or the trap) goes the general way.
  void divide(const Instruction& in) {
    x_.mov(rcx, h(in.rm));
    x_.test(rcx, rcx);
    exit_if(kEqual);
    x_.mov(rax, h(in.rn));
    if (in.op == Op::Sdiv) {
      // By -1 the result is the negation (INT_MIN stays INT_MIN), which idiv would trap on.
      x_.alu(Alu::Cmp, rcx, 0xFFFFFFFFu);
      const Label divide = x_.jump_if(kNotEqual);
      x_.neg(rax);
      const Label done = x_.jump();
      x_.bind(divide);
      x_.sign_extend_eax();
      x_.divide(rcx, true);
      x_.bind(done);
    } else {
      x_.alu(Alu::Xor, rdx, rdx);
      x_.divide(rcx, false);
    }
    x_.mov(h(in.rd), rax);
  }

  void extend(const Instruction& in) {
    x_.mov(rax, h(in.rm));
    if (in.shift_amount) x_.shift(Rotate::Ror, rax, in.shift_amount);
    const unsigned width = in.op == Op::Uxtb || in.op == Op::Sxtb ? 1 : 2;
    if (in.op == Op::Sxtb || in.op == Op::Sxth) {
      x_.sign_extend(rax, rax, width);
    } else {
      x_.zero_extend(rax, rax, width);
    }
    x_.mov(h(in.rd), rax);
  }

  // ---- Memory ----
  // With the address in eax: ecx = its offset in the memory (SRAM or flash) and rdx the host
  // array, when `bytes` from there lie where the fast way of `width`-byte accesses is open
  // (the last access of a multiple transfer at offset + bytes - 4); else a jump to `miss`.
  struct Region {
    std::int32_t base, pointer;
    const std::int32_t* end;
  };
  Region sram() const { return {l_.sram_base, l_.sram, l_.sram_end}; }
  Region flash() const { return {l_.flash_base, l_.flash, l_.flash_end}; }
  void find(const Region& region, unsigned width, unsigned bytes, std::vector<Label>& miss) {
    x_.mov(rcx, rax);
    x_.alu(Alu::Sub, rcx, at(kState, region.base));
    x_.alu(Alu::Cmp, rcx, at(kState, region.end[width]));
    miss.push_back(x_.jump_if(kAboveOrEqual));
    if (bytes > width) {
      x_.lea(rdx, rcx, static_cast<std::int32_t>(bytes - width));
      x_.alu(Alu::Cmp, rdx, at(kState, region.end[width]));
      miss.push_back(x_.jump_if(kAboveOrEqual));
    }
    x_.load64(rdx, at(kState, region.pointer));
  }
  // Stores: SRAM only, and only while no SRAM holds decoded code.
  void find_for_store(unsigned width, unsigned bytes) {
    std::vector<Label> miss;
    find(sram(), width, bytes, miss);
    for (const Label& label : miss) exits_.push_back({label, current_, dirty_});
    x_.compare(at(kState, l_.sram_code_page_count), 0);
    exit_if(kNotEqual);
  }
  // Loads: SRAM, else (out of line) flash, else the general way; `access` is emitted once,
  // for both.
  void find_for_load(unsigned width, unsigned bytes, bool flash_first,
                     const std::function<void()>& access) {
    std::vector<Label> miss;
    find(flash_first ? flash() : sram(), width, bytes, miss);
    const std::size_t found = x_.size();
    access();
    const std::size_t k = current_;
    const std::uint16_t dirty = dirty_;
    cold_.push_back([this, miss, width, bytes, flash_first, found, k, dirty] {
      for (const Label& label : miss) x_.bind(label);
      std::vector<Label> second_miss;
      find(flash_first ? sram() : flash(), width, bytes, second_miss);
      x_.bind(x_.jump(), found);
      for (const Label& label : second_miss) exits_.push_back({label, k, dirty});
    });
  }

  void load_value(unsigned width, bool is_signed) {
    const Mem m = at(rdx, rcx);
    if (width == 4) {
      x_.load(rax, m);
    } else if (is_signed) {
      x_.load_sign_extended(rax, m, width);
    } else {
      x_.load_zero_extended(rax, m, width);
    }
  }

  void single(const Entry& e) {
    const Instruction& in = e.in;
    const unsigned width = in.width();
    const bool indexed = in.op == Op::LoadIndexed || in.op == Op::StoreIndexed;
    const auto offset = static_cast<std::int32_t>(in.has(inst_flag::kAdd) ? in.imm : 0u - in.imm);
    switch (in.op) {
      case Op::LoadImm:
      case Op::StoreImm:
        x_.lea(rax, h(in.rn), static_cast<std::int32_t>(in.imm));
        break;
      case Op::LoadReg:
      case Op::StoreReg:
        x_.lea(rax, h(in.rn), h(in.rm), in.shift_amount);
        break;
      case Op::LoadLiteral:
        x_.mov(rax, in.literal_address(e.pc));
        break;
      default:  // indexed
        if (in.has(inst_flag::kIndex)) {
          x_.lea(rax, h(in.rn), offset);
        } else {
          x_.mov(rax, h(in.rn));
        }
        break;
    }
    const bool writeback = indexed && in.has(inst_flag::kWriteback);
    if (in.is_load()) {
      const bool is_signed = in.access & access::kSigned;
      find_for_load(width, width, in.op == Op::LoadLiteral,
                    [&] { load_value(width, is_signed); });
      if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
      x_.mov(h(in.rd), rax);
      return;
    }
    find_for_store(width, width);
    const Mem m = at(rdx, rcx);
    const Reg value = h(in.rd);
    if (width == 4) {
      x_.store(m, value);
    } else if (width == 2) {
      x_.store16(m, value);
    } else {
      x_.store8(m, value);
    }
    if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
  }

  // LDRD and STRD: rd = Rt, ra = Rt2.
  void dual(const Instruction& in) {
    const auto offset = static_cast<std::int32_t>(in.has(inst_flag::kAdd) ? in.imm : 0u - in.imm);
    x_.mov(rax, h(in.rn));
    if (in.has(inst_flag::kIndex)) x_.lea(rax, rax, offset);
    x_.test(rax, 3u);
    exit_if(kNotEqual);
    const bool writeback = in.has(inst_flag::kWriteback);
    if (in.op == Op::Ldrd) {
      find_for_load(4, 8, false, [] {});
      if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
      x_.load(h(in.rd), at(rdx, rcx));
      x_.load(h(in.ra), at(rdx, rcx, 4));
      return;
    }
    find_for_store(4, 8);
    x_.store(at(rdx, rcx), h(in.rd));
    x_.store(at(rdx, rcx, 4), h(in.ra));
    if (writeback) x_.lea(h(in.rn), h(in.rn), offset);
  }

  void multiple(const Instruction& in) {
    const auto list = static_cast<std::uint16_t>(in.imm);
    const auto bytes = static_cast<std::uint32_t>(4 * std::popcount(list));
    const bool before = in.op == Op::Ldmdb || in.op == Op::Stmdb;
    const bool load = in.op == Op::Ldm || in.op == Op::Ldmdb;
    x_.mov(rax, h(in.rn));
    if (before) x_.alu(Alu::Sub, rax, bytes);
    x_.test(rax, 3u);
    exit_if(kNotEqual);
    if (load) {
      find_for_load(4, bytes, false, [] {});
    } else {
      find_for_store(4, bytes);
    }
    std::int32_t at_offset = 0;
    for (unsigned g = 0; g < 15; ++g) {
      if (!(list & (1u << g))) continue;
      if (load) {
        x_.load(h(g), at(rdx, rcx, at_offset));
      } else {
        x_.store(at(rdx, rcx, at_offset), h(g));
      }
      at_offset += 4;
    }
    if (in.has(inst_flag::kWriteback)) {
      const auto change = static_cast<std::int32_t>(before ? 0u - bytes : bytes);
      x_.lea(h(in.rn), h(in.rn), change);
    }
  }

  std::span<const Entry> block_;
  std::size_t start_;
  EntryKind (*kind_)(const Entry&);
  const Layout& l_;
  Emitter x_;
  std::size_t end_ = 0;
  std::uint16_t used_ = 0, loaded_ = 0;
  Reg host_[16] = {};
  std::size_t current_ = 0;
  std::uint16_t dirty_ = 0;  // guest registers written so far
  bool ok_ = true;
  bool branch_ = false;  // the run ends with the branch at end_
  // What the host's flags hold after the last instruction emitted.
  enum class HostFlags { Other, Subtraction } host_flags_ = HostFlags::Other;
  std::vector<Exit> exits_;
  std::vector<std::function<void()>> cold_;
};

}  // namespace

std::vector<Translated> Translator::translate(std::span<const Entry> block,
                                              EntryKind (*kind)(const Entry&)) {
  std::vector<Translated> made;
  if (!arena_.usable()) return made;
  for (std::size_t k = 0; k < block.size();) {
    BlockTranslation translation(block, k, kind);
    const auto code = translation.translate();
    if (!code) {
      ++k;
      continue;
    }
    const std::uint8_t* placed = arena_.add(*code, reinterpret_cast<std::uintptr_t>(block[k].run));
    if (!placed) break;
    made.push_back({k, reinterpret_cast<Handler>(const_cast<std::uint8_t*>(placed))});
    k = translation.end();
  }
  return made;
}

bool Translator::made(Handler handler) const {
  return arena_.holds(reinterpret_cast<const void*>(handler));
}

Handler Translator::original(Handler code) const {
  return reinterpret_cast<Handler>(CodeArena::noted(reinterpret_cast<const std::uint8_t*>(code)));
}

}  // namespace velmor::cpu

#else  // not x86-64: the entries run as they are

namespace velmor::cpu {

std::vector<Translated> Translator::translate(std::span<const Entry>, EntryKind (*)(const Entry&)) {
  return {};
}
bool Translator::made(Handler) const {
  return false;
}
Handler Translator::original(Handler code) const {
  return code;
}

}  // namespace velmor::cpu

#endif
