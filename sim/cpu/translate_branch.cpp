#include <bit>

#include "cpu/execute.hpp"
#include "cpu/taken_branch.hpp"
#include "cpu/translation.hpp"

namespace velmor::cpu::translation {

namespace {

// LDR pc, [sp], #4, the 32-bit POP {pc}.
bool pops_pc_alone(const Instruction& in) {
  return in.op == Op::LoadIndexed && (in.access & access::kToPc) && in.width() == 4 &&
         !(in.access & access::kUnprivileged) && in.rn == 13 && !in.has(inst_flag::kIndex) &&
         in.has(inst_flag::kAdd) && in.has(inst_flag::kWriteback) && in.imm == 4;
}

}  // namespace

// A branch that may end a translated run: the host code decides it and goes on through the
// handler of a taken direct branch (the chain into the next block) or, not taken, the entry
// after it. BL only when it closes no loop, as a taken B of the same offset would ask.
bool ends_run(const Instruction& in) {
  switch (in.op) {
    case Op::B:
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
    case Op::LoadIndexed:  // LDR pc, [sp], #4: POP of the PC alone
      return pops_pc_alone(in);
    default:
      return false;
  }
}

namespace {

// The handler of a taken B to the same target as `in`: the chain into the block there, asking
// the machine first when it closes a loop, as the branch's own handler does when taken.
Handler taken_handler(const Instruction& in) {
  Instruction b = in;
  b.op = Op::B;
  b.cond = Condition::Always;
  return handler_for(b);
}

}  // namespace

void BlockTranslation::chain(std::size_t entry, std::int32_t advance, Handler slow,
                             std::optional<Loop> loop) {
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

void BlockTranslation::fall_through(std::size_t end) {
  chain(end, block_[end].index, block_[end].run);
}

void BlockTranslation::take(const Instruction& in) {
  const Entry& e = block_[end_];
  std::optional<Loop> loop;
  if (closes_loop(in)) loop = Loop{e.pc, e.pc + 4 + in.imm};
  chain(end_, e.index + 1, taken_handler(in), loop);
}

bool BlockTranslation::branch() {
  current_ = end_;
  const Instruction& in = block_[end_].in;
  if (in.op == Op::Bx || in.op == Op::Blx || in.op == Op::Ldm || in.op == Op::LoadIndexed) {
    indirect(in);
    return ok_;
  }
  if (in.op == Op::B) {
    take(in);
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

void BlockTranslation::indirect(const Instruction& in) {
  const Entry& e = block_[end_];
  const std::uint16_t dirty_before = dirty_;
  std::vector<Label> slowly;
  const auto slow_if = [&](Cond cond) { slowly.push_back(x_.jump_if(cond)); };
  const bool pop = in.op == Op::Ldm || in.op == Op::LoadIndexed;
  const auto list = static_cast<std::uint16_t>(in.op == Op::Ldm ? in.imm : 0x8000u);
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
  x_.lea(rcx, rax, static_cast<std::int32_t>(0u - memory_.flash_base));
  x_.alu(Alu::Cmp, rcx, at(kState, l_.flash_size));
  slow_if(kAboveOrEqual);
  x_.shift(Rotate::Shr, rcx, 1);
  x_.shift(Rotate::Shl, rcx, 3);  // a pointer a halfword
  x_.load64(rax, at(kState, l_.flash_starts));
  x_.load64(rax, at(rax, rcx));
  x_.test64(rax, rax);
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

Cond BlockTranslation::condition(Condition cond) {
  static constexpr Cond kAfterSubtraction[] = {
      kEqual,      kNotEqual, kAboveOrEqual, kBelow,          kSign, kNoSign,  kOverflow,
      kNoOverflow, kAbove,    kBelowOrEqual, kGreaterOrEqual, kLess, kGreater, kLessOrEqual};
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

}  // namespace velmor::cpu::translation
