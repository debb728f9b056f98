/* Lowering a mask lets a pending interrupt in right after the instruction that lowers it:
 * CPSIE I, MSR PRIMASK and MSR BASEPRI, with SysTick pending all the while. The handler notes
 * where it returns to; each window must be left through the interrupt on its first pass. */
#include "arch.h"

volatile uint32_t return_address, entries;

void on_tick(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  ++entries;
  return_address = f->pc;
}
HANDLER(SysTick, on_tick)

extern const char after_cpsie[], after_msr_primask[], after_msr_basepri[];

static void window(const char *name, const char *expected_return, uint32_t passes) {
  report_dec(name, passes);
  report(" returns after the unmask", return_address == (uint32_t)expected_return);
}

int main(void) {
  uint32_t passes;
  SHPR3 = 0x40u << 24; /* SysTick at priority 0x40 */

  /* CPSIE I / CPSID I */
  entries = 0;
  __asm volatile("cpsid i" ::: "memory");
  ICSR = ICSR_PENDSTSET;
  passes = 0;
  __asm volatile(
      "1: adds %[n], #1\n"
      "  cpsie i\n"
      ".global after_cpsie\n"
      "after_cpsie:\n"
      "  cpsid i\n"
      "  ldr r3, [%[entries]]\n"
      "  cmp r3, #0\n"
      "  bne 2f\n"
      "  cmp %[n], #1000\n"
      "  blo 1b\n"
      "2:\n"
      : [n] "+r"(passes)
      : [entries] "r"(&entries)
      : "r3", "cc", "memory");
  window("cpsie passes", after_cpsie, passes);

  /* MSR PRIMASK */
  entries = 0;
  ICSR = ICSR_PENDSTSET;
  passes = 0;
  __asm volatile(
      "  movs r1, #0\n"
      "  movs r2, #1\n"
      "1: adds %[n], #1\n"
      "  msr primask, r1\n"
      ".global after_msr_primask\n"
      "after_msr_primask:\n"
      "  msr primask, r2\n"
      "  ldr r3, [%[entries]]\n"
      "  cmp r3, #0\n"
      "  bne 2f\n"
      "  cmp %[n], #1000\n"
      "  blo 1b\n"
      "2:\n"
      : [n] "+r"(passes)
      : [entries] "r"(&entries)
      : "r1", "r2", "r3", "cc", "memory");
  window("msr primask passes", after_msr_primask, passes);
  __asm volatile("cpsie i" ::: "memory");

  /* MSR BASEPRI: 0x40 masks SysTick, 0 does not */
  entries = 0;
  __asm volatile("movs r1, #0x40\n msr basepri, r1" ::: "r1", "memory");
  ICSR = ICSR_PENDSTSET;
  passes = 0;
  __asm volatile(
      "  movs r1, #0\n"
      "  movs r2, #0x40\n"
      "1: adds %[n], #1\n"
      "  msr basepri, r1\n"
      ".global after_msr_basepri\n"
      "after_msr_basepri:\n"
      "  msr basepri, r2\n"
      "  ldr r3, [%[entries]]\n"
      "  cmp r3, #0\n"
      "  bne 2f\n"
      "  cmp %[n], #1000\n"
      "  blo 1b\n"
      "2:\n"
      : [n] "+r"(passes)
      : [entries] "r"(&entries)
      : "r1", "r2", "r3", "cc", "memory");
  window("msr basepri passes", after_msr_basepri, passes);
  __asm volatile("movs r1, #0\n msr basepri, r1" ::: "r1", "memory");
  return 0;
}
