/*
 * Turns a stretch of decoded ARM entries into one piece of x86-64 code. translate() drives it:
 * plan() fixes where the run stops and which host register holds each guest register, prologue()
 * loads them, emit_entry() appends the code entry by entry, and leave() stores what changed and
 * jumps back to the block's entries. Planning comes first because h() and the emitters rely on
 * used_ and host_. dirty_ grows as instructions are emitted, and an early exit keeps the value it
 * had when its jump was made.
 */
#include "cpu/translation.hpp"

#include <bit>

namespace velmor::cpu::translation {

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

namespace {

// The register list of a multiple transfer this translator takes: r15 absent, and for a load
// that writes its base back, the base absent too.
bool plain_list(const Instruction& in) {
  const auto list = static_cast<std::uint16_t>(in.imm);
  if (list == 0 || (list & 0x8000) || in.rn == 15) return false;
  const bool load = in.op == Op::Ldm || in.op == Op::Ldmdb;
  return !(load && in.has(inst_flag::kWriteback) && (list & (1u << in.rn)));
}

}  // namespace

// Whether the translator takes `in` (the registers it names apart; see plan()).
bool translatable(const Instruction& in) {
  const std::uint16_t used = in.read_registers() | in.written_registers();
  // Rests on the order of Op: an operation placed up to CmnReg is taken as data processing and
  // goes to data() in emit(). Bit 15 is the PC, which has no host register.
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

std::optional<std::vector<std::uint8_t>> BlockTranslation::translate() {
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
  // Out-of-line code comes before the exits so that an exit recorded while emitting it still gets
  // its code below. A function in cold_ must not add to cold_, which is being walked here.
  for (auto& cold : cold_) cold();
  for (const Exit& exit : exits_) {
    x_.bind(exit.label);
    leave(exit.entry, exit.dirty, block_[exit.entry].run);
  }
  return x_.bytes();
}

bool BlockTranslation::plan() {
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
    // Checked before used changes, so an instruction that doesn't fit stays out: with 10 registers
    // held, one naming two new ones makes 12, over the pool's 11.
    if (static_cast<unsigned>(std::popcount(more)) > kPoolSize) break;
    loaded |= read & ~used;  // read before anything here wrote it
    used = more;
    ++instructions;
    if (guarded) ++k;
  }
  if (k < block_.size() && kind_(block_[k]) == EntryKind::Instruction && block_[k].it_before == 0 &&
      ends_run(block_[k].in)) {
    // A branch may write the PC, which gets no host register, so bit 15 is masked from its writes.
    // If its registers don't fit, the run ends before it and branch_ stays false.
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
  // Lower guest registers get the earlier pool registers: with r0, r3 and r13 in use they become
  // rsi, r8 and r9, none of which needs saving.
  for (unsigned g = 0; g < 15; ++g) {
    if (used & (1u << g)) host_[g] = kPool[next++];
  }
  used_ = used;
  loaded_ = loaded;
  return true;
}

Reg BlockTranslation::h(unsigned guest) {
  if (guest >= 15 || !(used_ & (1u << guest))) {
    // The caller still gets a register, so emission runs on, but translate() gives nothing once it
    // sees ok_ cleared.
    ok_ = false;
    return rax;
  }
  return host_[guest];
}

void BlockTranslation::prologue() {
  for (unsigned g = 0; g < 15; ++g) {
    if (!(used_ & (1u << g))) continue;
    if (callee_saved(host_[g])) x_.push(host_[g]);
  }
  for (unsigned g = 0; g < 15; ++g) {
    if (loaded_ & (1u << g)) x_.load(host_[g], reg_slot(g));
  }
}

// write_back() has to come first: rsi is also the first pool register, so its guest value would be
// lost once the entry's address is put in it. The way out is a jump, not a call, with the stack as
// it was on entry.
void BlockTranslation::leave(std::size_t entry, std::uint16_t dirty, Handler handler) {
  write_back(dirty);
  x_.mov64(rsi, reinterpret_cast<std::uint64_t>(&block_[entry]));
  if (!handler) {
    x_.jump(at(rsi, static_cast<std::int32_t>(offsetof(Entry, run))));
    return;
  }
  x_.mov64(rax, reinterpret_cast<std::uint64_t>(handler));
  x_.jump(rax);
}

// Stores come before the pops, which overwrite host registers that may hold guest values. The pops
// go from r14 down, the reverse of the pushes in prologue().
void BlockTranslation::write_back(std::uint16_t dirty) {
  for (unsigned g = 0; g < 15; ++g) {
    if (dirty & (1u << g)) x_.store(reg_slot(g), host_[g]);
  }
  for (int g = 14; g >= 0; --g) {
    if ((used_ & (1u << g)) && callee_saved(host_[g])) x_.pop(host_[g]);
  }
}

// dirty_ does not yet include the current instruction, since emit() adds its writes last, so an
// exit stores only what earlier instructions wrote. For a guarded instruction current_ is the
// entry after the guard, whose condition has already held.
void BlockTranslation::exit_if(Cond cond) {
  exits_.push_back({x_.jump_if(cond), current_, dirty_});
}

std::size_t BlockTranslation::emit_entry(std::size_t k) {
  if (kind_(block_[k]) != EntryKind::Guard) {
    emit(k);
    return k + 1;
  }
  // Over the instruction when its condition fails. The host's flags after it are those of
  // either way, so the next condition is worked out from the registers.
  const Cond holds = condition(it_condition(block_[k].it_before));
  // x86 conditions come in opposite pairs that differ in the lowest bit, 4 for equal and 5 for not
  // equal, so the exclusive or negates it.
  const Label skip = x_.jump_if(static_cast<Cond>(holds ^ 1));
  // The instruction's registers count as dirty even on the path that skips it; plan() had them
  // loaded, so their old values are stored back.
  emit(k + 1);
  x_.bind(skip);
  host_flags_ = HostFlags::Other;
  return k + 2;
}

bool BlockTranslation::emit(std::size_t k) {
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
      // Only the top half changes: 0x12345678 with an immediate of 0xABCD becomes 0xABCD5678.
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

}  // namespace velmor::cpu::translation
