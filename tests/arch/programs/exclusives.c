/* Exclusive access: STREX after LDREX to the same address succeeds (0) once; after CLREX, or
 * after an exception return in between (the return clears the local monitor), it fails (1)
 * and leaves memory alone. */
#include "arch.h"

volatile uint32_t word;

static uint32_t strex(uint32_t value) {
  uint32_t failed;
  __asm volatile("strex %0, %1, [%2]" : "=&r"(failed) : "r"(value), "r"(&word) : "memory");
  return failed;
}
static uint32_t ldrex(void) {
  uint32_t value;
  __asm volatile("ldrex %0, [%1]" : "=r"(value) : "r"(&word) : "memory");
  return value;
}

void PendSV_Handler(void) {}

int main(void) {
  word = 5;
  ldrex();
  report_dec("strex after ldrex", strex(6));
  report_dec("second strex", strex(7));
  ldrex();
  __asm volatile("clrex" ::: "memory");
  report_dec("strex after clrex", strex(8));
  ldrex();
  ICSR = ICSR_PENDSVSET;
  __asm volatile("dsb\n isb" ::: "memory");
  report_dec("strex after an exception", strex(9));
  report_dec("word", word);
  return 0;
}
