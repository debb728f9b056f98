/* SysTick: COUNTFLAG is set by the count reaching 0 and cleared by reading SYST_CSR or writing
 * SYST_CVR; a write to SYST_CVR clears the counter; TICKINT pends the exception at each wrap;
 * a reload value of 0 stops it at 0. */
#include "arch.h"

volatile uint32_t ticks;
void SysTick_Handler(void) { ++ticks; }

int main(void) {
  SYST_CSR = 0;
  SYST_RVR = 200;
  SYST_CVR = 12345;
  report("counter after a write", SYST_CVR);
  SYST_CSR = 5; /* ENABLE, processor clock */
  while (!(SYST_CSR & (1u << 16))) {
  }
  report_dec("countflag after that read", SYST_CSR >> 16 & 1);
  while (SYST_CVR > 100) {
  }
  SYST_CVR = 0;
  report_dec("countflag after a cvr write", SYST_CSR >> 16 & 1);
  SYST_CSR = 7; /* with TICKINT */
  while (ticks < 3) {
  }
  SYST_CSR = 5;
  report_dec("interrupts", ticks >= 3);
  SYST_RVR = 0;
  SYST_CVR = 0;
  for (volatile int n = 0; n < 2000; ++n) {
  }
  report("counter stopped at", SYST_CVR);
  SYST_CSR = 0;
  return 0;
}
