/* Not a case of the suite: a semihosting call velmor-sim does not serve ends the run. */
#include "arch.h"

int main(void) {
  register uint32_t r0 __asm("r0") = 0x12; /* SYS_SYSTEM */
  register uint32_t r1 __asm("r1") = 0;
  __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return 0;
}
