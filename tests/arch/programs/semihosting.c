/* The semihosting calls a test program uses for its console: SYS_WRITEC, SYS_WRITE0 (every
 * report), SYS_WRITE to a handle SYS_OPEN gave for ":tt", SYS_CLOSE and SYS_CLOCK going
 * forward. (Writes to the fixed handles 1 and 2, which QEMU 7.2 does not open, are checked by
 * the velmor-sim tests.) */
#include "arch.h"

static uint32_t call(uint32_t op, const void *arg) {
  register uint32_t r0 __asm("r0") = op;
  register const void *r1 __asm("r1") = arg;
  __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

static uint32_t write_to(uint32_t handle, const char *text, uint32_t length) {
  const uint32_t block[3] = {handle, (uint32_t)text, length};
  return call(0x05, block);
}

int main(void) {
  const char c = 'A';
  call(0x03, &c);
  call(0x03, "\n");
  const uint32_t open_block[3] = {(uint32_t)":tt", 4, 3};
  const uint32_t handle = call(0x01, open_block);
  report_dec("write to :tt left", write_to(handle, "to :tt\n", 7));
  report_dec("close", call(0x02, &handle));
  const uint32_t first = call(0x10, 0);
  for (volatile int n = 0; n < 1000; ++n) {
  }
  report_dec("clock goes on", call(0x10, 0) >= first);
  return 0;
}
