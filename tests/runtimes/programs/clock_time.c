/* clock() and time() on simulated time: a loop of 16 M instructions takes one second.
 * picolibc's clock() counts SYS_TICKFREQ ticks while its CLOCKS_PER_SEC says 100 (on QEMU
 * too): sysconf(_SC_CLK_TCK) has the rate. newlib's counts centiseconds (SYS_CLOCK). */
#include <stdio.h>
#include <time.h>
#ifdef __PICOLIBC__
#include <unistd.h>
#define CLOCK_RATE sysconf(_SC_CLK_TCK)
#else
#define CLOCK_RATE CLOCKS_PER_SEC
#endif

/* Two instructions a round, one 16 MHz tick each. */
static void spin(unsigned rounds) {
  __asm volatile("1: subs %0, #1\n bne 1b" : "+r"(rounds) : : "cc");
}

int main(void) {
  const time_t start = time(NULL);
  const clock_t before = clock();
  spin(8000000);
  const clock_t after = clock();
  const double seconds = (double)(after - before) / CLOCK_RATE;
  printf("the loop took %s\n", seconds > 0.99 && seconds < 1.01 ? "1 s" : "another time");
  char date[32];
  strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", gmtime(&start));
  printf("time at start: %ld (%s)\n", (long)start, date);
  printf("time after the loop: %ld s later\n", (long)(time(NULL) - start));
  return 0;
}
