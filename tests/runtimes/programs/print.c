/* printf of integers and floats, sprintf, strtod and strtol. */
#include <stdio.h>
#include <stdlib.h>

/* Prints one fixed line per group of conversions, so that a library's formatting and parsing can
   be compared with known text. */
int main(void) {
  printf("int %d %i %u %x %X %o\n", -42, 7, 4000000000u, 0xbeefu, 0xcafeu, 8);
  printf("long %ld %lu\n", -123456789L, 4000000000UL);
  printf("pad [%5d] [%-5d] [%05d] [%+d] [%5s]\n", 42, 42, 42, 42, "ab");
  printf("float %f %.2f %e %g %g\n", 3.14159, -2.5, 12345.678, 0.0001, 1e10);
  char text[64];
  snprintf(text, sizeof text, "%.3f|%s|%c", 2.0 / 3.0, "str", 'z');
  puts(text);
  printf("strtod %.6e\n", strtod("6.02214076e23", NULL));
  /* Base 16 accepts the sign and the 0x prefix: -(7 * 16 + 15) = -127. */
  printf("strtol %ld\n", strtol("-0x7f", NULL, 16));
  return 0;
}
