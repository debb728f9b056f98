/* Not a case of the suite: velmor-sim --semihosting ends with the status the program exits
 * with, and shows what it writes to stderr (handle 2). */
#include "arch.h"

static uint32_t call(uint32_t op, const void *arg) {
  register uint32_t r0 __asm("r0") = op;
  register const void *r1 __asm("r1") = arg;
  __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

int main(void) {
  const uint32_t block[3] = {2, (uint32_t)"on stderr\n", 10};
  call(0x05, block);
  say("on stdout\n");
  return 7;
}
