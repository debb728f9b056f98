#include "core/loop_loads.hpp"

#include <array>

#include "core/wait_loop.hpp"

namespace velmor {
namespace {

using Fetch = HalfwordFetch;
using cpu::Op;

struct BodyInstruction {
  std::uint32_t at;
  cpu::Instruction i;
};

// The address a load reads, when its base (and index) registers are known.
std::optional<std::uint32_t> load_address(const BodyInstruction& b,
                                          const std::array<std::optional<std::uint32_t>, 16>& known) {
  const cpu::Instruction& i = b.i;
  if (i.op == Op::LoadReg) {
    if (!known[i.rn] || !known[i.rm]) return std::nullopt;
    return *known[i.rn] + (*known[i.rm] << i.shift_amount);
  }
  auto access = i.load_access();
  if (!access || access->base == 15) return std::nullopt;
  if (!known[access->base]) return std::nullopt;
  return *known[access->base] + static_cast<std::uint32_t>(access->offset);
}

struct BodyLoads {
  std::vector<PolledLoad> polled;    // the loads with a known address, literal loads aside
  std::vector<PolledLoad> literals;  // the literal loads
  bool all_known = true;             // no load left out
};

BodyLoads body_loads(std::uint32_t head, std::uint32_t tail, const Fetch& fetch,
                     const std::function<std::uint32_t(int)>& reg) {
  BodyLoads result;
  std::vector<BodyInstruction> body;
  for (std::uint32_t at = head; at <= tail && tail - head <= kMaxLoopBytes;) {
    auto i = read_instruction(fetch, at);
    if (!i) return {{}, {}, false};
    body.push_back({at, *i});
    at += i->size;
  }

  std::uint16_t written = 0;
  for (const BodyInstruction& b : body) written |= b.i.written_registers();
  std::array<std::optional<std::uint32_t>, 16> known;
  for (int r = 0; r < 15; ++r) {
    if (!(written & (1u << r))) known[r] = reg(r);
  }

  for (const BodyInstruction& b : body) {
    if (b.i.op == Op::LoadLiteral) {
      result.literals.push_back({b.at, b.i.literal_address(b.at), b.i.width()});
    } else if (b.i.is_load()) {
      if (auto address = load_address(b, known)) {
        result.polled.push_back({b.at, *address, b.i.width()});
      } else {
        result.all_known = false;
      }
    }
    for (int r = 0; r < 16; ++r) {
      if (b.i.written_registers() & (1u << r)) known[r].reset();
    }
    // A literal load gives its register a value the loop never changes.
    if (b.i.op == Op::LoadLiteral && b.i.width() == 4) {
      const std::uint32_t literal = b.i.literal_address(b.at);
      auto lo = fetch(literal), hi = fetch(literal + 2);
      if (lo && hi) known[b.i.rd] = static_cast<std::uint32_t>(*hi) << 16 | *lo;
    }
  }
  return result;
}

}  // namespace

std::vector<PolledLoad> polled_loads(std::uint32_t head, std::uint32_t tail, const Fetch& fetch,
                                     const std::function<std::uint32_t(int)>& reg) {
  return body_loads(head, tail, fetch, reg).polled;
}

std::optional<std::vector<PolledLoad>> round_loads(std::uint32_t head, std::uint32_t tail,
                                                   const Fetch& fetch,
                                                   const std::function<std::uint32_t(int)>& reg) {
  BodyLoads loads = body_loads(head, tail, fetch, reg);
  if (!loads.all_known) return std::nullopt;
  loads.polled.insert(loads.polled.end(), loads.literals.begin(), loads.literals.end());
  return loads.polled;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> loop_around(std::uint32_t pc,
                                                                   const Fetch& fetch) {
  for (std::uint32_t at = pc; at < pc + kMaxLoopBytes;) {
    auto i = read_instruction(fetch, at);
    if (!i) return std::nullopt;
    for (std::uint32_t head = at >= kMaxLoopBytes ? at - kMaxLoopBytes : 0; head <= pc; head += 2) {
      if (decode_wait_loop(head, at, fetch)) return std::pair{head, at};
    }
    at += i->size;
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> calling_loop_around(std::uint32_t anchor,
                                                                           const Fetch& fetch) {
  for (std::uint32_t at = anchor; at < anchor + kMaxCallingLoopBytes;) {
    auto i = read_instruction(fetch, at);
    if (!i) return std::nullopt;
    // A return (bx lr, pop {pc}, ...) ends the function before any loop closes.
    if (i->is_branch() && !i->direct_target(at)) return std::nullopt;
    if (i->op == Op::B || i->op == Op::BCond) {
      const auto target = i->direct_target(at);
      if (target && *target <= anchor && at - *target <= kMaxCallingLoopBytes) {
        return std::pair{*target, at};
      }
    }
    at += i->size;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> loop_calls(std::uint32_t head, std::uint32_t tail, const Fetch& fetch) {
  std::vector<std::uint32_t> targets;
  for (std::uint32_t at = head; at <= tail;) {
    auto i = read_instruction(fetch, at);
    if (!i) break;
    if (i->op == Op::Bl) targets.push_back(*i->direct_target(at));
    at += i->size;
  }
  return targets;
}

}  // namespace velmor
