#include "core/wait_loop.hpp"

#include <algorithm>

#include "core/thumb_decode.hpp"

namespace velmor {

namespace {

constexpr unsigned kRoundsBeforeCheck = 4;
constexpr unsigned kMaxBackoff = 16;

std::int32_t sign_extend(std::uint32_t value, unsigned bits) {
  std::uint32_t m = 1u << (bits - 1);
  return static_cast<std::int32_t>((value ^ m) - m);
}

}  // namespace

std::optional<std::uint32_t> branch_target(std::uint32_t at, std::uint16_t hw1, std::uint16_t hw2,
                                           bool wide) {
  std::uint32_t pc = at + 4;
  if (!wide) {
    if ((hw1 & 0xF000) == 0xD000 && (hw1 & 0x0E00) != 0x0E00) {  // B<cond> T1
      return pc + sign_extend((hw1 & 0xFF) << 1, 9);
    }
    if ((hw1 & 0xF800) == 0xE000) return pc + sign_extend((hw1 & 0x7FF) << 1, 12);  // B T2
    return std::nullopt;
  }
  if ((hw1 & 0xF800) != 0xF000) return std::nullopt;
  std::uint32_t s = hw1 >> 10 & 1, j1 = hw2 >> 13 & 1, j2 = hw2 >> 11 & 1;
  if ((hw2 & 0xD000) == 0x8000 && (hw1 & 0x0380) != 0x0380) {  // B<cond>.W T3
    std::uint32_t imm = s << 20 | j2 << 19 | j1 << 18 | (hw1 & 0x3F) << 12 | (hw2 & 0x7FF) << 1;
    return pc + sign_extend(imm, 21);
  }
  if ((hw2 & 0xD000) == 0x9000) {  // B.W T4
    std::uint32_t i1 = !(j1 ^ s), i2 = !(j2 ^ s);
    std::uint32_t imm = s << 24 | i1 << 23 | i2 << 22 | (hw1 & 0x3FF) << 12 | (hw2 & 0x7FF) << 1;
    return pc + sign_extend(imm, 25);
  }
  return std::nullopt;
}

namespace {

// Instructions that only compute on registers, load, compare or branch forward.
bool is_pure_16(std::uint16_t hw) {
  if (hw < 0x4000) return true;                 // shifts, add/sub, mov/cmp immediate
  if ((hw & 0xFC00) == 0x4000) return true;     // data processing on registers
  if ((hw & 0xFC00) == 0x4400) {                // hi-register add/cmp/mov, bx/blx
    if ((hw & 0x0300) == 0x0300) return false;  // BX, BLX
    if ((hw & 0x0300) == 0x0100) return true;   // CMP
    return (hw & 0x0087) != 0x0087;             // ADD/MOV to PC branch
  }
  if ((hw & 0xF800) == 0x4800) return true;                     // LDR literal
  if ((hw & 0xF000) == 0x5000) return (hw & 0x0E00) >= 0x0600;  // loads, register offset
  if ((hw & 0xE000) == 0x6000 || (hw & 0xF000) == 0x8000 || (hw & 0xF000) == 0x9000) {
    return (hw & 0x0800) != 0;  // load immediate / SP-relative
  }
  if ((hw & 0xF000) == 0xA000) return true;                       // ADR, ADD SP
  if ((hw & 0xF500) == 0xB100) return true;                       // CBZ, CBNZ
  if ((hw & 0xFF00) == 0xB200) return true;                       // SXTH, SXTB, UXTH, UXTB
  if ((hw & 0xFF00) == 0xBA00) return true;                       // REV
  if (hw == 0xBF00 || hw == 0xBF20 || hw == 0xBF30) return true;  // NOP, WFE, WFI
  if ((hw & 0xF000) == 0xD000) return (hw & 0x0E00) != 0x0E00;    // B<cond>, not UDF/SVC
  if ((hw & 0xF800) == 0xE000) return true;                       // B
  return false;
}

bool is_pure_32(std::uint16_t hw1, std::uint16_t hw2) {
  if ((hw1 & 0xFE10) == 0xF810) return (hw2 >> 12) != 0xF;                // loads, not into PC
  if ((hw1 & 0xFA00) == 0xF000 && !(hw2 & 0x8000)) return true;           // modified immediate
  if ((hw1 & 0xFA00) == 0xF200 && !(hw2 & 0x8000)) return true;           // plain binary immediate
  if ((hw1 & 0xFE00) == 0xEA00) return true;                              // shifted register
  if ((hw1 & 0xFF00) == 0xFA00 && (hw2 & 0xF000) == 0xF000) return true;  // register ops
  // B<cond>.W; cond 111x is not a branch but MSR, MRS and the hints.
  if ((hw1 & 0xF800) == 0xF000 && (hw2 & 0xD000) == 0x8000) return (hw1 & 0x0380) != 0x0380;
  if ((hw1 & 0xF800) == 0xF000 && (hw2 & 0xD000) == 0x9000) return true;  // B.W
  return false;
}

}  // namespace

std::optional<LoopBody> decode_wait_loop(
    std::uint32_t head, std::uint32_t tail,
    const std::function<std::optional<std::uint16_t>(std::uint32_t)>& fetch) {
  if (tail < head || tail - head > kMaxLoopBytes) return std::nullopt;
  LoopBody body;
  std::uint32_t at = head;
  while (at <= tail) {
    auto hw1 = fetch(at);
    if (!hw1) return std::nullopt;
    bool wide = is_32bit(*hw1);
    std::uint16_t hw2 = 0;
    if (wide) {
      auto second = fetch(at + 2);
      if (!second) return std::nullopt;
      hw2 = *second;
    }
    if (wide ? !is_pure_32(*hw1, hw2) : !is_pure_16(*hw1)) return std::nullopt;
    ++body.instructions;
    if (at == tail) {
      auto target = branch_target(at, *hw1, hw2, wide);
      if (!target || *target != head) return std::nullopt;
      body.branch_to_self = head == tail;
      return body;
    }
    at += wide ? 4 : 2;
  }
  return std::nullopt;
}

unsigned WaitLoopDetector::rounds_needed(std::uint32_t head) const {
  for (const auto& r : rejections_) {
    if (r.head == head) return kRoundsBeforeCheck << std::min(r.count, kMaxBackoff);
  }
  return kRoundsBeforeCheck;
}

bool WaitLoopDetector::backward_branch(std::uint32_t address, std::uint32_t previous) {
  if (probing_) return address == head_;
  if (address != head_ || previous != tail_) {
    head_ = address;
    tail_ = previous;
    rounds_ = 0;
    rounds_wanted_ = rounds_needed(address);
  }
  if (++rounds_ < rounds_wanted_) return false;
  rounds_ = 0;
  return true;
}

void WaitLoopDetector::reject() {
  probing_ = false;
  for (auto& r : rejections_) {
    if (r.head == head_) {
      ++r.count;
      rounds_wanted_ = rounds_needed(head_);
      return;
    }
  }
  rejections_[next_rejection_] = {head_, 1};
  next_rejection_ = (next_rejection_ + 1) % rejections_.size();
  rounds_wanted_ = rounds_needed(head_);
}

void WaitLoopDetector::clear() {
  *this = WaitLoopDetector{};
}

}  // namespace velmor
