// Encoders of the Thumb-2 instructions the generators and the set-up steps share. A branch
// offset is the target minus the instruction's address plus 4 (the PC it reads).
#pragma once
#include <cstdint>

namespace velmor::oracle::enc {

struct Wide {
  std::uint16_t hw1;
  std::uint16_t hw2;
};

// Condition codes, AL excluded.
inline constexpr unsigned kConditions = 14;

// SYSm of MRS and MSR.
inline constexpr unsigned kSysApsr = 0, kSysIapsr = 1, kSysEapsr = 2, kSysXpsr = 3, kSysIpsr = 5,
                          kSysEpsr = 6, kSysIepsr = 7, kSysMsp = 8, kSysPsp = 9, kSysPrimask = 16,
                          kSysBasepri = 17, kSysBasepriMax = 18, kSysFaultmask = 19,
                          kSysControl = 20;

constexpr Wide movw(unsigned rd, std::uint32_t imm16) {
  return {static_cast<std::uint16_t>(0xF240 | ((imm16 >> 11) & 1) << 10 | (imm16 >> 12)),
          static_cast<std::uint16_t>(((imm16 >> 8) & 7) << 12 | rd << 8 | (imm16 & 0xFF))};
}

constexpr Wide movt(unsigned rd, std::uint32_t imm16) {
  Wide w = movw(rd, imm16);
  w.hw1 |= 0x0080;
  return w;
}

// MSR with mask 0b10 (APSR_nzcvq for the APSR forms, the whole register otherwise).
constexpr Wide msr(unsigned rn, unsigned sysm) {
  return {static_cast<std::uint16_t>(0xF380 | rn), static_cast<std::uint16_t>(0x8800 | sysm)};
}

constexpr Wide mrs(unsigned rd, unsigned sysm) {
  return {0xF3EF, static_cast<std::uint16_t>(0x8000 | rd << 8 | sysm)};
}

// The 12-bit modified immediate (i:imm3:imm8) of a data-processing instruction is split over
// both halfwords; `op` is bits 8:5 of the first.
constexpr Wide modified_immediate(unsigned op, bool s, unsigned rn, unsigned rd,
                                  std::uint32_t imm12) {
  return {static_cast<std::uint16_t>(0xF000 | ((imm12 >> 11) & 1) << 10 | op << 5 |
                                     (s ? 1 : 0) << 4 | rn),
          static_cast<std::uint16_t>(((imm12 >> 8) & 7) << 12 | rd << 8 | (imm12 & 0xFF))};
}

// A rotated imm12 with a zero byte has no meaning (UNPREDICTABLE).
constexpr bool valid_modified_immediate(std::uint32_t imm12) {
  return (imm12 >> 10) != 0 || ((imm12 >> 8) & 3) == 0 || (imm12 & 0xFF) != 0;
}

constexpr std::uint16_t it(unsigned firstcond, unsigned mask) {
  return static_cast<std::uint16_t>(0xBF00 | firstcond << 4 | mask);
}

constexpr std::uint16_t b_t1(unsigned cond, std::int32_t offset) {
  return static_cast<std::uint16_t>(0xD000 | cond << 8 | ((offset >> 1) & 0xFF));
}

constexpr std::uint16_t b_t2(std::int32_t offset) {
  return static_cast<std::uint16_t>(0xE000 | ((offset >> 1) & 0x7FF));
}

constexpr Wide b_t3(unsigned cond, std::int32_t offset) {
  const std::uint32_t o = static_cast<std::uint32_t>(offset);
  return {
      static_cast<std::uint16_t>(0xF000 | ((o >> 20) & 1) << 10 | cond << 6 | ((o >> 12) & 0x3F)),
      static_cast<std::uint16_t>(0x8000 | ((o >> 18) & 1) << 13 | ((o >> 19) & 1) << 11 |
                                 ((o >> 1) & 0x7FF))};
}

// B.W (T4) and, with `link`, BL: J1 and J2 are I1 and I2 exclusive-or'ed with the sign.
constexpr Wide b_t4(std::int32_t offset, bool link = false) {
  const std::uint32_t o = static_cast<std::uint32_t>(offset);
  const std::uint32_t s = (o >> 24) & 1;
  const std::uint32_t j1 = ((o >> 23) & 1) ^ 1 ^ s, j2 = ((o >> 22) & 1) ^ 1 ^ s;
  return {static_cast<std::uint16_t>(0xF000 | s << 10 | ((o >> 12) & 0x3FF)),
          static_cast<std::uint16_t>((link ? 0xD000 : 0x9000) | j1 << 13 | j2 << 11 |
                                     ((o >> 1) & 0x7FF))};
}

constexpr std::uint16_t cbz(bool nonzero, unsigned rn, std::uint32_t offset) {
  return static_cast<std::uint16_t>(0xB100 | (nonzero ? 1 : 0) << 11 | ((offset >> 6) & 1) << 9 |
                                    ((offset >> 1) & 0x1F) << 3 | rn);
}

}  // namespace velmor::oracle::enc
