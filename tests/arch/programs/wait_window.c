/* A wait loop that opens a PRIMASK window on every pass lets the periodic SysTick interrupt in
 * through it: the loop is not idle, whether its rounds are spun or skipped. */
#include "arch.h"

volatile uint32_t ticks;

void SysTick_Handler(void) { ++ticks; }

int main(void) {
  SYST_RVR = 999;
  SYST_CVR = 0;
  SYST_CSR = 7;
  __asm volatile(
      "  movs r1, #0\n"
      "  movs r2, #1\n"
      "  msr primask, r2\n"
      "1: msr primask, r1\n"
      "  msr primask, r2\n"
      "  ldr r3, [%[ticks]]\n"
      "  cmp r3, #5\n"
      "  blo 1b\n"
      "  msr primask, r1\n"
      :
      : [ticks] "r"(&ticks)
      : "r1", "r2", "r3", "cc", "memory");
  SYST_CSR = 0;
  report_dec("interrupts through the window", ticks);
  return 0;
}
