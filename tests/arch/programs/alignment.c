/* Alignment: unaligned LDR, LDRH and STR work unless CCR.UNALIGN_TRP is set, and then fault
 * (UsageFault, CFSR.UNALIGNED); unaligned LDRD, STRD, LDM, STM and LDREX always fault. The
 * UsageFault handler steps over the faulting instruction. */
#include "arch.h"

/* TRY zeroes this before each access and the handler fills it, so non-zero afterwards means the
   access faulted. */
volatile uint32_t fault_cfsr;
/* Aligned to 8, so bytes + 1 is misaligned for halfwords and words alike. */
static uint8_t bytes[16] __attribute__((aligned(8)));

void on_usage_fault(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  fault_cfsr = CFSR;
  /* CFSR bits are sticky and cleared by writing ones; left set, they would show up in the next
     fault's report. */
  CFSR = fault_cfsr;
  uint16_t first = *(const uint16_t *)f->pc;
  /* A first halfword from 0xE800 up starts a 32-bit Thumb instruction: 0xE9D0 (ldrd) skips 4
     bytes, 0x6801 (ldr) skips 2. With pc unchanged, the return would repeat the access and fault
     again. */
  f->pc += (first & 0xF800) >= 0xE800 ? 4 : 2;
}
HANDLER(UsageFault, on_usage_fault)

#define TRY(name, instruction)                                                      \
  do {                                                                              \
    fault_cfsr = 0;                                                                 \
    uint32_t value = 0;                                                             \
    __asm volatile("mov r0, %[at]\n movs r2, #0\n movs r3, #0\n movs r1, #0\n" instruction \
                   "\n mov %[value], r1"                                            \
                   : [value] "=r"(value)                                            \
                   : [at] "r"(bytes + 1)                                            \
                   : "r0", "r1", "r2", "r3", "memory");                             \
    report(name, fault_cfsr);                                                       \
    if (!fault_cfsr) report(" read", value);                                        \
  } while (0)

static void plain_accesses(void) {
  /* With bytes[n] equal to n, the little-endian loads give 0x04030201, 0x0201 and, at offset 4,
     0x08070605. */
  TRY("ldr", "ldr r1, [r0]");
  TRY("ldrh", "ldrh r1, [r0]");
  TRY("ldr.w with offset", "ldr.w r1, [r0, #4]");
  TRY("str", "str r0, [r0]");
}

int main(void) {
  /* Without this enable, a UsageFault escalates to HardFault and on_usage_fault never runs. */
  SHCSR |= SHCSR_USGFAULTENA;
  for (unsigned n = 0; n < sizeof bytes; ++n) bytes[n] = (uint8_t)n;
  say("without UNALIGN_TRP\n");
  plain_accesses();
  /* The str test stored an address over bytes 1 to 4, so the pattern is put back. */
  for (unsigned n = 0; n < sizeof bytes; ++n) bytes[n] = (uint8_t)n;
  TRY("ldrd", "ldrd r2, r3, [r0]");
  TRY("strd", "strd r2, r3, [r0]");
  TRY("ldm", "ldm.w r0, {r2, r3}");
  TRY("stm", "stm.w r0, {r2, r3}");
  TRY("ldrex", "ldrex r1, [r0]");
  say("with UNALIGN_TRP\n");
  CCR |= CCR_UNALIGN_TRP;
  plain_accesses();
  CCR &= ~CCR_UNALIGN_TRP;
  return 0;
}
