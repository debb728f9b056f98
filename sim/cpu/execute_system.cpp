// System instructions: MRS, MSR and CPS with their privilege and mode rules, the hints, WFI,
// SVC, BKPT, and the encodings that fault (UNDEFINED, the coprocessor space).
#include "cpu/execute.hpp"

namespace velmor::cpu {
namespace {

namespace sysm {
inline constexpr std::uint32_t kMsp = 8, kPsp = 9, kPrimask = 16, kBasepri = 17, kBasepriMax = 18,
                               kFaultmask = 19, kControl = 20;
}

// NMI and HardFault run at a negative priority, where FAULTMASK cannot be set.
bool negative_priority(const Registers& r) {
  return r.ipsr == 2 || r.ipsr == 3;
}

// The three interrupt masks as they stood before an instruction changed them, for lowered() to
// compare with the registers afterwards.
struct Masks {
  bool primask, faultmask;
  std::uint8_t basepri;
};
Masks masks_of(const Registers& r) {
  return {r.primask, r.faultmask, r.basepri};
}
// For BASEPRI a smaller number masks more, but 0 masks nothing. From 0x40, a change to 0x80 or to
// 0 counts as lowered and one to 0x20 does not; from 0 no change can lower it.
bool lowered(const Masks& before, const Registers& r) {
  const bool basepri_lowered =
      before.basepri != 0 && (r.basepri == 0 || r.basepri > before.basepri);
  return (before.primask && !r.primask) || (before.faultmask && !r.faultmask) || basepri_lowered;
}
// A lowered mask may let a waiting exception in, so the run stops with the next instruction as its
// resume address. Raised or unchanged masks go straight on.
void after_mask_change(CoreState& s, const Entry& e, const Masks& before) {
  if (lowered(before, s.r)) return stop_after(s, e, ExitKind::Unmask, 0, e.pc + e.in.size);
  return next(s, e);
}

// rd is written in every case: an unknown number, or a privileged register read without privilege,
// gives 0 and no fault. CONTROL is tested before the privilege check, so unprivileged code can
// read it.
void mrs(CoreState& s, const Entry& e) {
  const Registers& r = s.r;
  const std::uint32_t sysm = e.in.imm;
  std::uint32_t value = 0;
  if (sysm <= 7) {
    // The EPSR bits read as zero.
    if (sysm & 1) value |= r.ipsr;
    // Bit 0 adds IPSR and a clear bit 2 adds the flags: 3 gives both, 5 only IPSR, 4 gives zero.
    if (!(sysm & 4)) value |= r.apsr();
  } else if (sysm == sysm::kControl) {
    value = r.control;
  } else if (r.privileged()) {
    switch (sysm) {
      case sysm::kMsp:
        value = r.msp();
        break;
      case sysm::kPsp:
        value = r.psp();
        break;
      case sysm::kPrimask:
        value = r.primask;
        break;
      case sysm::kBasepri:
      case sysm::kBasepriMax:
        value = r.basepri;
        break;
      case sysm::kFaultmask:
        value = r.faultmask;
        break;
      default:
        break;
    }
  }
  s.r.r[e.in.rd] = value;
  return next(s, e);
}

void msr(CoreState& s, const Entry& e) {
  Registers& r = s.r;
  const std::uint32_t sysm = e.in.imm, value = r.r[e.in.rn];
  if (sysm <= 7) {
    // This comes before the privilege check, so unprivileged code can set its flags. Writes aimed
    // at the other PSR parts are dropped.
    if (!(sysm & 4) && (e.in.ra & 0b10)) {
      r.set_apsr(value);
    }
    return next(s, e);
  }
  if (!r.privileged())
    return next(s, e);  // unprivileged writes to the special registers are ignored
  const Masks before = masks_of(r);
  // Masking can turn a nonzero value into 0: with a mask of 0xE0, 0x10 becomes 0, which switches
  // BASEPRI off but leaves it alone through BASEPRI_MAX.
  const auto priority = static_cast<std::uint8_t>(value & s.config.priority_mask);
  switch (sysm) {
    case sysm::kMsp:
      r.set_msp(value);
      break;
    case sysm::kPsp:
      r.set_psp(value);
      break;
    case sysm::kPrimask:
      r.primask = value & 1;
      break;
    case sysm::kBasepri:
      r.basepri = priority;
      break;
    case sysm::kBasepriMax:  // only ever raises the mask
      // With BASEPRI at 0x40, 0x20 is taken while 0x80 and 0 are ignored; with BASEPRI at 0 any
      // nonzero priority is taken.
      if (priority != 0 && (priority < r.basepri || r.basepri == 0)) r.basepri = priority;
      break;
    case sysm::kFaultmask:
      // Clearing works at any priority; only setting is refused in NMI and HardFault.
      if (!(value & 1) || !negative_priority(r)) r.faultmask = value & 1;
      break;
    case sysm::kControl: {
      // SPSEL is written only in Thread mode.
      std::uint8_t control = static_cast<std::uint8_t>(value & control::kUnprivileged);
      control |= r.handler_mode() ? (r.control & control::kProcessStack)
                                  : (value & control::kProcessStack);
      r.set_control(control);
      break;
    }
    default:
      break;  // a reserved SYSm: ignored
  }
  // Writes to the stack pointers and CONTROL come here too; the masks are then unchanged.
  return after_mask_change(s, e, before);
}

// imm bit 1: PRIMASK, bit 0: FAULTMASK; ra = 1 disables (sets the mask).
void cps(CoreState& s, const Entry& e) {
  Registers& r = s.r;
  // Without privilege CPS does nothing and raises no fault.
  if (!r.privileged()) return next(s, e);
  const Masks before = masks_of(r);
  const bool disable = e.in.ra;
  if (e.in.imm & 2) r.primask = disable;
  if (e.in.imm & 1) {
    if (!disable) {
      r.faultmask = false;
    } else if (!negative_priority(r)) {
      r.faultmask = true;
    }
  }
  return after_mask_change(s, e, before);
}

void nop(CoreState& s, const Entry& e) {
  return next(s, e);
}

// The resume address is past the WFI, so it is not run again on waking.
void wfi(CoreState& s, const Entry& e) {
  return stop_after(s, e, ExitKind::Wfi, 0, e.pc + e.in.size);
}
void svc(CoreState& s, const Entry& e) {
  return stop_after(s, e, ExitKind::Svc, e.in.imm, e.pc + e.in.size);
}
// Unlike SVC and WFI, the address handed over is that of the BKPT itself.
void bkpt(CoreState& s, const Entry& e) {
  return stop_after(s, e, ExitKind::Bkpt, e.in.imm, e.pc);
}
void undefined(CoreState& s, const Entry& e) {
  return raise_fault(s, e, FaultKind::Undefined);
}
void no_coprocessor(CoreState& s, const Entry& e) {
  return raise_fault(s, e, FaultKind::NoCoprocessor);
}

}  // namespace

Handler system_handler(const Instruction& in) {
  switch (in.op) {
    case Op::Mrs:
      return mrs;
    case Op::Msr:
      return msr;
    case Op::Cps:
      return cps;
    // IT has no work of its own when run, so it shares the handler of NOP.
    case Op::It:
    case Op::Nop:
      return nop;
    case Op::Wfi:
      return wfi;
    case Op::Svc:
      return svc;
    case Op::Bkpt:
      return bkpt;
    case Op::Undefined:
      return undefined;
    case Op::NoCoprocessor:
      return no_coprocessor;
    default:
      return nullptr;
  }
}

}  // namespace velmor::cpu
