/* WFI waits for an interrupt: with PRIMASK set the pending SysTick wakes the core without
 * being taken, and is taken once PRIMASK is cleared. */
#include "arch.h"

volatile uint32_t ticks;

void SysTick_Handler(void) {
  ++ticks;
  SYST_CSR = 0;
}

int main(void) {
  __asm volatile("cpsid i" ::: "memory");
  SYST_RVR = 4999;
  SYST_CVR = 0;
  SYST_CSR = 7;
  __asm volatile("dsb\n wfi" ::: "memory");
  report_dec("systick pending after wfi", ICSR >> 26 & 1);
  report_dec("taken while masked", ticks);
  __asm volatile("cpsie i\n isb" ::: "memory");
  report_dec("taken after cpsie", ticks);
  return 0;
}
