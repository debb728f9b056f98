#include "core/idle_skipper.hpp"

#include "cpu/decode.hpp"

namespace velmor {

std::array<std::uint32_t, 18> IdleSkipper::snapshot(const cpu::Registers& regs) {
  std::array<std::uint32_t, 18> values{};
  for (unsigned n = 0; n < 16; ++n) values[n] = regs.r[n];
  values[16] = regs.xpsr();
  values[17] = regs.primask;
  return values;
}

std::optional<IdleSkipper::LoopCode> IdleSkipper::code_of(std::uint32_t head,
                                                          std::uint32_t tail) const {
  LoopCode code{};
  if (!memory_.halfwords(head, (tail - head) / 2 + 2, code.data())) return std::nullopt;
  return code;
}

std::optional<LoopBody> IdleSkipper::decode_loop(std::uint32_t head, std::uint32_t tail) {
  if (tail < head || tail - head > kMaxLoopBytes) return std::nullopt;
  // The same loop as last time, with its code unchanged, is not decoded again.
  if (decoded_.valid && decoded_.head == head && decoded_.tail == tail &&
      memory_.holds(head, (tail - head) / 2 + 2, decoded_.code.data())) {
    return decoded_.body;
  }
  const auto code = code_of(head, tail);
  if (!code) return decode_wait_loop(head, tail, fetch_);
  decoded_ = {head, tail, *code, decode_wait_loop(head, tail, fetch_), true};
  remembered_.forget();
  return decoded_.body;
}

std::optional<std::uint64_t> IdleSkipper::known_probe_round(const cpu::Registers& regs) const {
  if (!probe_due(regs.r[15])) return std::nullopt;
  return remembered_.round_from(loops_.head(), loops_.tail(), regs, memory_);
}

void IdleSkipper::take_known_probe_as_run(std::uint64_t round, std::uint64_t accesses) {
  loops_.observe_branch(loops_.tail(), loops_.head());
  loops_.end_probe();
  prove(round, accesses);
}

void IdleSkipper::clear() {
  loops_.clear();
  remembered_.forget();
  drop();
}

IdleSkipper::HeadVerdict IdleSkipper::at_loop_head(const cpu::Registers& regs,
                                                   std::uint64_t accesses,
                                                   std::uint64_t instructions) {
  if (!loops_.probing()) {
    auto body = decode_loop(loops_.head(), loops_.tail());
    if (!body) {
      loops_.reject();
      return HeadVerdict::Continue;
    }
    probe_.registers = snapshot(regs);
    probe_.accesses = accesses;
    probe_.ipsr = regs.ipsr;
    probe_.start_instructions = instructions;
    probe_.body = *body;
    loops_.begin_probe();
    return HeadVerdict::Continue;
  }
  loops_.end_probe();
  const bool fixed_point = accesses == probe_.accesses && regs.ipsr == probe_.ipsr &&
                           probe_.registers == snapshot(regs);
  if (!fixed_point) {
    loops_.reject();
    return HeadVerdict::Continue;
  }
  if (regs.ipsr != 0 && probe_.body.branch_to_self) return HeadVerdict::HandlerLoop;
  // Found idle whether its rounds are then skipped or spun, so that idle time is the same.
  const std::uint64_t round = instructions - probe_.start_instructions;
  if (round == 0) return HeadVerdict::Continue;
  prove(round, accesses);
  if (remember_probes_) remembered_.remember(loops_.head(), loops_.tail(), regs, round, fetch_);
  return HeadVerdict::Continue;
}

void IdleSkipper::prove(std::uint64_t round, std::uint64_t accesses) {
  const std::uint16_t branch = memory_.halfword(loops_.tail()).value_or(0);
  idle_ = {epoch_ + 1, loops_.head(), loops_.tail() + cpu::instruction_size(branch), round,
           accesses};
}

}  // namespace velmor
