// MSP, PSP, CONTROL and the interrupt masks, as the exception model needs them in every mode.
// Unicorn reaches them through the rules of MRS and MSR: unprivileged Thread code reads them as
// zero and cannot write them. So for the access the core is made privileged and then put back:
// in Handler mode nPRIV may be cleared (an SPSEL write there is ignored, so the stacks stay).
#include "core/machine_impl.hpp"

namespace velmor {

namespace {

constexpr std::uint32_t kControlNpriv = 1u << 0;
constexpr std::uint32_t kIpsrMask = 0x1FF;
constexpr std::uint32_t kAnyHandler = 3;  // a stand-in IPSR, only for the one write below

}  // namespace

bool Machine::Impl::lift_privilege() {
  if (ipsr != 0) return false;
  const std::uint32_t control = read_reg(UC_ARM_REG_CONTROL);
  if (!(control & kControlNpriv)) return false;
  const std::uint32_t xpsr = read_reg(UC_ARM_REG_XPSR);
  write_reg(UC_ARM_REG_XPSR, (xpsr & ~kIpsrMask) | kAnyHandler);
  write_reg(UC_ARM_REG_CONTROL, control & ~kControlNpriv);
  write_reg(UC_ARM_REG_XPSR, xpsr);
  return true;
}

std::uint32_t Machine::Impl::read_system_reg(int uc_reg) {
  if (uc_reg == UC_ARM_REG_CONTROL) return read_reg(uc_reg);  // readable in every mode
  const bool lifted = lift_privilege();
  const std::uint32_t value = read_reg(uc_reg);
  if (lifted) write_reg(UC_ARM_REG_CONTROL, read_reg(UC_ARM_REG_CONTROL) | kControlNpriv);
  return value;
}

void Machine::Impl::write_system_reg(int uc_reg, std::uint32_t value) {
  const bool lifted = lift_privilege();
  write_reg(uc_reg, value);
  // A CONTROL write brings its own nPRIV.
  if (lifted && uc_reg != UC_ARM_REG_CONTROL) {
    write_reg(UC_ARM_REG_CONTROL, read_reg(UC_ARM_REG_CONTROL) | kControlNpriv);
  }
}

}  // namespace velmor
