// The register file of the Cortex-M3: r0-r15, the program status (APSR flags, EPSR's IT and T
// bits, IPSR), the two stack pointers and the special registers. One struct, owned by the Cpu;
// the exception model changes it through the same members on entry and return.
#pragma once
#include <array>
#include <cstdint>

namespace velmor::cpu {

namespace psr {
inline constexpr std::uint32_t kN = 1u << 31, kZ = 1u << 30, kC = 1u << 29, kV = 1u << 28,
                               kQ = 1u << 27;
inline constexpr std::uint32_t kThumb = 1u << 24;
inline constexpr std::uint32_t kIpsrMask = 0x1FF;
}  // namespace psr

namespace control {
inline constexpr std::uint32_t kUnprivileged = 1u << 0;  // nPRIV
inline constexpr std::uint32_t kProcessStack = 1u << 1;  // SPSEL
}  // namespace control

struct Registers {
  // r[13] is the stack pointer in use (see uses_process_stack()); r[15] the address of the
  // next instruction, bit 0 always clear.
  std::array<std::uint32_t, 16> r{};
  // The stack pointer not in use: the PSP while the MSP is r[13], the MSP while the PSP is.
  std::uint32_t banked_sp = 0;
  // The flags, one byte each so that an instruction sets them without masking.
  bool n = false, z = false, c = false, v = false, q = false;
  // EPSR: ITSTATE (IT[7:0], zero outside an IT block) and the Thumb bit, which a branch to an
  // address with bit 0 clear clears (the next instruction then faults INVSTATE).
  std::uint8_t itstate = 0;
  bool thumb = true;
  // IPSR: the exception number the core runs, 0 in Thread mode.
  std::uint16_t ipsr = 0;
  bool primask = false;
  bool faultmask = false;
  std::uint8_t basepri = 0;  // the implemented bits only (the top three on this chip)
  std::uint8_t control = 0;  // nPRIV and SPSEL

  bool handler_mode() const { return ipsr != 0; }
  bool privileged() const { return handler_mode() || !(control & control::kUnprivileged); }
  bool uses_process_stack() const { return !handler_mode() && (control & control::kProcessStack); }

  std::uint32_t msp() const { return uses_process_stack() ? banked_sp : r[13]; }
  std::uint32_t psp() const { return uses_process_stack() ? r[13] : banked_sp; }
  void set_msp(std::uint32_t value) { (uses_process_stack() ? banked_sp : r[13]) = value & ~3u; }
  void set_psp(std::uint32_t value) { (uses_process_stack() ? r[13] : banked_sp) = value & ~3u; }

  // Changing IPSR or CONTROL.SPSEL may change which stack pointer r[13] is.
  void set_ipsr(std::uint16_t exception) {
    const bool before = uses_process_stack();
    ipsr = exception & psr::kIpsrMask;
    swap_stacks_if(before);
  }
  void set_control(std::uint8_t value) {
    const bool before = uses_process_stack();
    control = value & (control::kUnprivileged | control::kProcessStack);
    swap_stacks_if(before);
  }

  std::uint32_t apsr() const {
    return (n ? psr::kN : 0) | (z ? psr::kZ : 0) | (c ? psr::kC : 0) | (v ? psr::kV : 0) |
           (q ? psr::kQ : 0);
  }
  void set_apsr(std::uint32_t value) {
    n = value & psr::kN;
    z = value & psr::kZ;
    c = value & psr::kC;
    v = value & psr::kV;
    q = value & psr::kQ;
  }
  // xPSR as a debugger and an exception frame see it: IT[1:0] in bits 26:25, IT[7:2] in 15:10.
  std::uint32_t xpsr() const {
    return apsr() | (thumb ? psr::kThumb : 0) | (std::uint32_t{itstate} & 3u) << 25 |
           (std::uint32_t{itstate} >> 2) << 10 | ipsr;
  }
  void set_xpsr(std::uint32_t value) {
    set_apsr(value);
    thumb = value & psr::kThumb;
    itstate = static_cast<std::uint8_t>(((value >> 25) & 3u) | ((value >> 10) & 0x3Fu) << 2);
    set_ipsr(static_cast<std::uint16_t>(value & psr::kIpsrMask));
  }

 private:
  void swap_stacks_if(bool before) {
    if (before != uses_process_stack()) std::swap(r[13], banked_sp);
  }
};

}  // namespace velmor::cpu
