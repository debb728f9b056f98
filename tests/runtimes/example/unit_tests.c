/* A unit-test program for the Velmor board, on newlib's rdimon or picolibc's semihost library
 * (README, "Unit tests on the emulated board"): it checks a function, prints what failed, and
 * ends with the number of failed checks as its exit status. */
#include <stdio.h>

static int failed;

#define CHECK(condition)                                                  \
  do {                                                                    \
    if (!(condition)) {                                                   \
      printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #condition);         \
      ++failed;                                                           \
    }                                                                     \
  } while (0)

/* The code under test. */
static unsigned checksum(const char *text) {
  unsigned sum = 0;
  while (*text) sum = sum * 31 + (unsigned char)*text++;
  return sum;
}

int main(void) {
  /* T3CON: the watchdog off. Left on, it resets the chip every 32 s of simulated time. */
  *(volatile unsigned short *)0x40002588 = 0;

  CHECK(checksum("") == 0);
  CHECK(checksum("a") == 97);
  CHECK(checksum("ab") == 97 * 31 + 98);
  CHECK(checksum("Velmor") == 0x9a0bb04e); /* wrong on purpose, to show a failure */
  printf("%d of 4 checks failed\n", failed);
  return failed;
}
