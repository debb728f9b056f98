/* Sleeps for ever, so that the watchdog resets the chip every 32 s, unless built with
 * DISABLE_WATCHDOG: then the one write that disables it comes first. */
#include <stdio.h>

int main(void) {
#ifdef DISABLE_WATCHDOG
  *(volatile unsigned short *)0x40002588 = 0; /* T3CON: ENABLE off */
#endif
  puts("started");
  for (;;) __asm volatile("wfi");
}
