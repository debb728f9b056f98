// Library code for the core's benchmark: picolibc's qsort and floating-point snprintf, the
// kind of code an application spends its time in. Prints a checksum and exits.
#include <stdio.h>
#include <stdlib.h>

static unsigned seed = 12345;
static unsigned next_random(void) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

static int compare(const void* a, const void* b) {
  const int x = *(const int*)a, y = *(const int*)b;
  return (x > y) - (x < y);
}

int main(void) {
  static int values[400];
  char text[64];
  unsigned checksum = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    for (int i = 0; i < 400; ++i) values[i] = (int)(next_random() % 100000);
    qsort(values, 400, sizeof values[0], compare);
    for (int i = 0; i < 400; i += 20) {
      const int n = snprintf(text, sizeof text, "%.3f %e", values[i] / 7.0, values[i] * 1.5e-3);
      for (int k = 0; k < n; ++k) checksum = checksum * 31 + (unsigned char)text[k];
    }
  }
  printf("checksum %08x\n", checksum);
  return 0;
}
