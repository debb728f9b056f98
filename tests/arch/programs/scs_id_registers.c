/* The System Control Space registers a Cortex-M3 without an MPU has besides the ones the other
 * programs use: each reads its value, none BusFaults. The ID registers give the r2p1 core's
 * features, DFSR reads as reset (nothing here is a debug event before the first report), and
 * CPACR and MPU_TYPE read 0, with no coprocessor to enable and no MPU. A write of full access
 * to CP10 and CP11 leaves CPACR 0. */
#include "fault_attempt.h"

HANDLER(BusFault, record_fault)

struct scs_register {
  const char *name;
  uint32_t address;
};
static const struct scs_register registers[] = {
    {"actlr", 0xE000E008},   {"dfsr", 0xE000ED30},    {"afsr", 0xE000ED3C},
    {"id_pfr0", 0xE000ED40}, {"id_pfr1", 0xE000ED44}, {"id_dfr0", 0xE000ED48},
    {"id_afr0", 0xE000ED4C}, {"id_mmfr0", 0xE000ED50}, {"id_mmfr1", 0xE000ED54},
    {"id_mmfr2", 0xE000ED58}, {"id_mmfr3", 0xE000ED5C}, {"id_isar0", 0xE000ED60},
    {"id_isar1", 0xE000ED64}, {"id_isar2", 0xE000ED68}, {"id_isar3", 0xE000ED6C},
    {"id_isar4", 0xE000ED70}, {"cpacr", 0xE000ED88},   {"mpu_type", 0xE000ED90},
};
#define REGISTERS (sizeof registers / sizeof registers[0])

/* A register's value, or 0xDEADDEAD when the read faulted. */
static uint32_t read_register(uint32_t address) {
  uint32_t value = 0xDEADDEAD;
  __asm volatile(
      "adr r3, 1f\n orr r3, r3, #1\n str r3, [%[resume]]\n ldr %[value], [%[address]]\n"
      ".balign 4\n1:"
      : [value] "+r"(value)
      : [address] "r"(address), [resume] "r"(&resume_at)
      : "r3", "memory");
  return value;
}

int main(void) {
  SHCSR |= SHCSR_BUSFAULTENA;
  uint32_t values[REGISTERS];
  for (unsigned n = 0; n < REGISTERS; ++n) values[n] = read_register(registers[n].address);
  const uint32_t faults = fault.count;
  for (unsigned n = 0; n < REGISTERS; ++n) report(registers[n].name, values[n]);
  report_dec("bus faults", faults);
  ATTEMPT("ldr r0, =0xE000ED88\n ldr r1, =0x00F00000\n str r1, [r0]");
  report_dec("bus faults writing cpacr", fault.count);
  report("cpacr after writing full access", read_register(0xE000ED88));
  return 0;
}
