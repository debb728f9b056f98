// The exclusive monitor, the special registers (MRS, MSR, CPS), hints and barriers, and the
// encodings a Cortex-M3 does not have.
#include "generators.hpp"

namespace velmor::oracle {

namespace {

std::uint16_t h(std::uint32_t value) {
  return static_cast<std::uint16_t>(value);
}
unsigned reg(Random& random) {
  return random.data_register();
}

unsigned high_register(Random& random) {
  return random.pick<unsigned>({8, 9, 10, 11, 12, 14});
}

unsigned other_than(Random& random, unsigned a, unsigned b) {
  for (;;) {
    const unsigned r = reg(random);
    if (r != a && r != b) return r;
  }
}

constexpr enc::Wide kClrex = {0xF3BF, 0x8F2F};

}  // namespace

// LDREX{B,H} then STREX{B,H} of the same size at the same address, with nothing, a register
// write or a CLREX between; or a STREX with the monitor open. Every item leaves the monitor
// open (a STREX clears it, passed or failed).
void exclusives(Random& random, Stream& s) {
  const unsigned size = random.pick<unsigned>({1, 2, 4});
  // A high base, so that the low-register writes between the two survive it.
  const unsigned rn = high_register(random);
  const unsigned imm8 = size == 4 ? random.bits(8) : 0;
  s.point_into_sram(random, rn, size);
  const bool load_first = random.percent(85);
  if (load_first) {
    const unsigned rt = other_than(random, rn, rn);
    if (size == 4) {
      s.t32(h(0xE850 | rn), h(rt << 12 | 0x0F00 | imm8));
    } else {
      s.t32(h(0xE8D0 | rn), h(rt << 12 | (size == 1 ? 0x0F4F : 0x0F5F)));
    }
    switch (random.below(4)) {
      case 0:
        s.t32(kClrex);
        break;
      case 1:
        s.t16(h(0x2000 | random.low_register() << 8 | random.bits(8)));
        break;
      default:
        break;
    }
  }
  const unsigned value = reg(random);
  const unsigned status = other_than(random, rn, value);
  s.maybe_seed(random, value == rn ? status : value);
  if (size == 4) {
    s.t32(h(0xE840 | rn), h(value << 12 | status << 8 | imm8));
  } else {
    s.t32(h(0xE8C0 | rn), h(value << 12 | (size == 1 ? 0x0F40 : 0x0F50) | status));
  }
  if (random.percent(10)) s.t32(kClrex);
}

void system_registers(Random& random, Stream& s) {
  const unsigned rn = reg(random);
  switch (random.below(12)) {
    case 0:
    case 1: {  // MRS of every special register
      const unsigned sysm = random.pick<unsigned>(
          {enc::kSysApsr, enc::kSysIapsr, enc::kSysEapsr, enc::kSysXpsr, enc::kSysIpsr,
           enc::kSysEpsr, enc::kSysIepsr, enc::kSysMsp, enc::kSysPsp, enc::kSysPrimask,
           enc::kSysBasepri, enc::kSysBasepriMax, enc::kSysFaultmask, enc::kSysControl});
      s.t32(enc::mrs(reg(random), sysm));
      break;
    }
    case 2:
    case 3:  // MSR APSR_nzcvq through each of the APSR views
      s.load_constant(rn, random.word());
      s.t32(enc::msr(rn, random.pick<unsigned>(
                             {enc::kSysApsr, enc::kSysIapsr, enc::kSysEapsr, enc::kSysXpsr})));
      break;
    case 4:  // MSR MSP, PSP: a word in SRAM (Unicorn does not clear bits 1:0)
      s.point_into_sram(random, rn, 4);
      s.t32(enc::msr(rn, random.coin() ? enc::kSysMsp : enc::kSysPsp));
      break;
    case 5:  // MSR PRIMASK, FAULTMASK
      s.load_constant(rn, random.word());
      s.t32(enc::msr(rn, random.coin() ? enc::kSysPrimask : enc::kSysFaultmask));
      break;
    case 6:  // MSR BASEPRI, BASEPRI_MAX: the implemented bits only (see core_state.hpp)
      s.load_constant(rn, random.word() & ~0x1Fu);
      s.t32(enc::msr(rn, random.coin() ? enc::kSysBasepri : enc::kSysBasepriMax));
      break;
    case 7:  // MSR CONTROL: SPSEL often, nPRIV seldom (it cannot be undone in Thread mode);
             // bits 31:2 clear, as Unicorn's FPU takes bit 2 as FPCA
      s.load_constant(rn, random.bits(1) << 1 | (random.percent(10) ? 1 : 0));
      s.t32(enc::msr(rn, enc::kSysControl));
      break;
    case 8:
    case 9:  // CPSIE, CPSID of i and f
      s.t16(random.pick<std::uint16_t>({0xB662, 0xB672, 0xB661, 0xB671}));
      break;
    default:  // NOP, SEV, NOP.W, DMB, DSB, ISB (not YIELD: see lockstep_test.cpp)
      switch (random.below(6)) {
        case 0:
          s.t16(0xBF00);
          break;
        case 1:
          s.t16(0xBF40);
          break;
        case 2:
          s.t32(0xF3AF, 0x8000);
          break;
        case 3:
          s.t32(0xF3BF, 0x8F5F);
          break;
        case 4:
          s.t32(0xF3BF, 0x8F4F);
          break;
        default:
          s.t32(0xF3BF, 0x8F6F);
          break;
      }
      break;
  }
}

// UDF, an unallocated 16-bit encoding and the multiple-transfer encodings M profile does not
// have (SRS, RFE): a Cortex-M3 takes UNDEFINSTR on each. (The DSP instructions of ARMv7E-M are
// undefined on it too, but Unicorn executes them: see lockstep_test.cpp.)
void undefined_on_cortex_m3(Random& random, Stream& s) {
  seed_operands(random, s);
  switch (random.below(4)) {
    case 0:
      s.t16(h(0xDE00 | random.bits(8)));
      break;  // UDF
    case 1:
      s.t32(h(0xF7F0 | random.bits(4)), h(0xA000 | random.bits(12)));
      break;  // UDF.W
    case 2:
      s.t16(h(0xBA80 | random.bits(6)));
      break;
    default:  // LDM/STM with op 00 or 11
      s.t32(h(random.pick<unsigned>({0xE800, 0xE980}) | random.bits(6)), h(random.bits(16)));
      break;
  }
}

}  // namespace velmor::oracle
