#include "core/loop_loads.hpp"

#include <array>
#include <bitset>

#include "core/wait_loop.hpp"

namespace velmor {
namespace {

using Fetch = std::function<std::optional<std::uint16_t>(std::uint32_t)>;

bool is_wide(std::uint16_t hw) {
  return (hw & 0xF800) >= 0xE800;
}

// Every register an instruction may write, over-approximated: all register fields of the
// encoding count, so that a register treated as unchanged really is.
std::bitset<16> maybe_written(std::uint16_t hw1, std::uint16_t hw2, bool wide) {
  std::bitset<16> w;
  if (wide) {
    w.set(hw2 >> 12 & 0xF);
    w.set(hw2 >> 8 & 0xF);
    if ((hw1 & 0xFE10) == 0xF810 && (hw2 & 0x0900) == 0x0900) w.set(hw1 & 0xF);  // writeback
    return w;
  }
  w.set(hw1 & 7);
  w.set(hw1 >> 8 & 7);
  w.set((hw1 >> 4 & 8) | (hw1 & 7));  // high-register forms
  return w;
}

struct Decoded {
  enum Kind { Other, Load, Literal } kind = Other;
  int rt = -1;
  int rn = -1, rm = -1;  // base and index registers of a load (rm < 0: none)
  std::int64_t offset = 0;
  unsigned shift = 0;  // of rm
  unsigned width = 0;
  std::uint32_t literal_address = 0;
};

Decoded decode(std::uint32_t at, std::uint16_t hw1, std::uint16_t hw2, bool wide) {
  Decoded d;
  const std::uint32_t pc_base = (at + 4) & ~3u;
  if (!wide) {
    if ((hw1 & 0xF800) == 0x4800) {  // LDR Rt, [PC, #imm8*4]
      d.kind = Decoded::Literal;
      d.rt = hw1 >> 8 & 7;
      d.literal_address = pc_base + (hw1 & 0xFF) * 4u;
      return d;
    }
    const struct {
      std::uint16_t mask, match;
      unsigned width;
    } immediate[] = {{0xF800, 0x6800, 4}, {0xF800, 0x7800, 1}, {0xF800, 0x8800, 2}};
    for (const auto& form : immediate) {
      if ((hw1 & form.mask) == form.match) {
        d.kind = Decoded::Load;
        d.rt = hw1 & 7;
        d.rn = hw1 >> 3 & 7;
        d.width = form.width;
        d.offset = (hw1 >> 6 & 0x1F) * static_cast<std::int64_t>(form.width);
        return d;
      }
    }
    if ((hw1 & 0xF800) == 0x9800) {  // LDR Rt, [SP, #imm8*4]
      d.kind = Decoded::Load;
      d.rt = hw1 >> 8 & 7;
      d.rn = 13;
      d.width = 4;
      d.offset = (hw1 & 0xFF) * 4;
      return d;
    }
    if ((hw1 & 0xF000) == 0x5000 && (hw1 & 0x0E00) >= 0x0600) {       // loads, register offset
      static constexpr unsigned kWidth[] = {0, 0, 0, 1, 4, 2, 1, 2};  // by opB
      d.kind = Decoded::Load;
      d.rt = hw1 & 7;
      d.rn = hw1 >> 3 & 7;
      d.rm = hw1 >> 6 & 7;
      d.width = kWidth[hw1 >> 9 & 7];
      return d;
    }
    return d;
  }
  if ((hw1 & 0xFE10) != 0xF810 || (hw2 >> 12) == 0xF) return d;  // loads into a register
  static constexpr unsigned kWidth[] = {1, 2, 4, 0};             // by size bits 6:5
  const unsigned width = kWidth[hw1 >> 5 & 3];
  if (width == 0) return d;
  const int rn = hw1 & 0xF;
  d.rt = hw2 >> 12;
  d.width = width;
  if (rn == 15) {  // literal, either direction
    if (width != 4) return d;
    d.kind = Decoded::Literal;
    const std::uint32_t imm = hw2 & 0xFFF;
    d.literal_address = (hw1 & 0x0080) ? pc_base + imm : pc_base - imm;
    return d;
  }
  d.rn = rn;
  if (hw1 & 0x0080) {  // imm12
    d.kind = Decoded::Load;
    d.offset = hw2 & 0xFFF;
  } else if ((hw2 & 0x0FC0) == 0) {  // register, shifted left by imm2
    d.kind = Decoded::Load;
    d.rm = hw2 & 0xF;
    d.shift = hw2 >> 4 & 3;
  } else if ((hw2 & 0x0F00) == 0x0C00) {  // imm8 offset, no writeback (P=1, W=0)
    d.kind = Decoded::Load;
    d.offset = (hw2 & 0x0200) ? (hw2 & 0xFF) : -static_cast<std::int64_t>(hw2 & 0xFF);
  }
  return d;
}

}  // namespace

std::vector<PolledLoad> polled_loads(std::uint32_t head, std::uint32_t tail, const Fetch& fetch,
                                     const std::function<std::uint32_t(int)>& reg) {
  struct Instruction {
    std::uint32_t at;
    std::uint16_t hw1, hw2;
    bool wide;
  };
  std::vector<Instruction> body;
  for (std::uint32_t at = head; at <= tail && tail - head <= kMaxLoopBytes;) {
    auto hw1 = fetch(at);
    if (!hw1) return {};
    const bool wide = is_wide(*hw1);
    std::uint16_t hw2 = 0;
    if (wide) {
      auto second = fetch(at + 2);
      if (!second) return {};
      hw2 = *second;
    }
    body.push_back({at, *hw1, hw2, wide});
    at += wide ? 4 : 2;
  }

  // Registers the body never writes hold the same value all round; the others are known only
  // once the body itself loads them from its literal pool.
  std::bitset<16> written;
  for (const Instruction& i : body) written |= maybe_written(i.hw1, i.hw2, i.wide);
  std::array<std::optional<std::uint32_t>, 16> known;
  for (int r = 0; r < 15; ++r) {
    if (!written[r]) known[r] = reg(r);
  }

  std::vector<PolledLoad> loads;
  for (const Instruction& i : body) {
    const Decoded d = decode(i.at, i.hw1, i.hw2, i.wide);
    const std::bitset<16> writes = maybe_written(i.hw1, i.hw2, i.wide);
    if (d.kind == Decoded::Load && known[d.rn] && (d.rm < 0 || known[d.rm])) {
      const std::uint32_t index = d.rm < 0 ? 0 : *known[d.rm] << d.shift;
      loads.push_back({i.at, static_cast<std::uint32_t>(*known[d.rn] + index + d.offset), d.width});
    }
    for (int r = 0; r < 16; ++r) {
      if (writes[r]) known[r].reset();
    }
    if (d.kind == Decoded::Literal) {
      auto lo = fetch(d.literal_address), hi = fetch(d.literal_address + 2);
      if (lo && hi) known[d.rt] = static_cast<std::uint32_t>(*hi) << 16 | *lo;
    }
  }
  return loads;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> loop_around(std::uint32_t pc,
                                                                   const Fetch& fetch) {
  for (std::uint32_t at = pc; at < pc + kMaxLoopBytes;) {
    auto hw1 = fetch(at);
    if (!hw1) return std::nullopt;
    const bool wide = is_wide(*hw1);
    for (std::uint32_t head = at >= kMaxLoopBytes ? at - kMaxLoopBytes : 0; head <= pc; head += 2) {
      if (decode_wait_loop(head, at, fetch)) return std::pair{head, at};
    }
    at += wide ? 4 : 2;
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> calling_loop_around(std::uint32_t anchor,
                                                                           const Fetch& fetch) {
  for (std::uint32_t at = anchor; at < anchor + kMaxCallingLoopBytes;) {
    auto hw1 = fetch(at);
    if (!hw1) return std::nullopt;
    const bool wide = is_wide(*hw1);
    std::uint16_t hw2 = 0;
    if (wide) {
      auto second = fetch(at + 2);
      if (!second) return std::nullopt;
      hw2 = *second;
    }
    if (*hw1 == 0x4770 || (*hw1 & 0xFF00) == 0xBD00) return std::nullopt;  // bx lr, pop {pc}
    const auto target = branch_target(at, *hw1, hw2, wide);
    if (target && *target <= anchor && at - *target <= kMaxCallingLoopBytes) {
      return std::pair{*target, at};
    }
    at += wide ? 4 : 2;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> loop_calls(std::uint32_t head, std::uint32_t tail, const Fetch& fetch) {
  std::vector<std::uint32_t> targets;
  for (std::uint32_t at = head; at <= tail;) {
    auto hw1 = fetch(at);
    if (!hw1) break;
    if (!is_wide(*hw1)) {
      at += 2;
      continue;
    }
    auto hw2 = fetch(at + 2);
    if (!hw2) break;
    if ((*hw1 & 0xF800) == 0xF000 && (*hw2 & 0xD000) == 0xD000) {  // BL
      const std::uint32_t s = *hw1 >> 10 & 1, j1 = *hw2 >> 13 & 1, j2 = *hw2 >> 11 & 1;
      const std::uint32_t i1 = !(j1 ^ s), i2 = !(j2 ^ s);
      std::uint32_t imm =
          s << 24 | i1 << 23 | i2 << 22 | (*hw1 & 0x3FF) << 12 | (*hw2 & 0x7FF) << 1;
      if (s) imm |= 0xFE000000;  // sign-extend the 25-bit offset
      targets.push_back(at + 4 + imm);
    }
    at += 4;
  }
  return targets;
}

}  // namespace velmor
