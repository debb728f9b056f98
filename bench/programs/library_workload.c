/* Real library code for the speed comparison: picolibc's qsort and its floating-point snprintf
   ("%.6f", "%g", "%e"), ROUNDS times over pseudo-random data, then the checksum of everything
   sorted and formatted on the semihosting console and a semihosting exit. The arithmetic is
   soft-float and the data come from a fixed generator, so every emulator that runs the image
   right prints the same checksum. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define SORTED_COUNT 1700   /* 6.8 KB of the board's 8 KB SRAM */
#define FORMATTED_COUNT 100 /* values formatted each round, three ways each */

static int values[SORTED_COUNT];
static uint32_t random_state = 12345;

static uint32_t next_random(void) {
  random_state = random_state * 1664525u + 1013904223u;
  return random_state;
}

static int ascending(const void* a, const void* b) {
  int x = *(const int*)a, y = *(const int*)b;
  return (x > y) - (x < y);
}

/* FNV-1a over a word or a text: cheap beside the library calls it checks. */
static uint32_t fold_word(uint32_t sum, uint32_t word) { return (sum ^ word) * 16777619u; }

static uint32_t fold_text(uint32_t sum, const char* text, int length) {
  for (int i = 0; i < length; i++) sum = fold_word(sum, (unsigned char)text[i]);
  return sum;
}

static uint32_t sort_round(uint32_t sum) {
  for (int i = 0; i < SORTED_COUNT; i++) values[i] = (int)next_random();
  qsort(values, SORTED_COUNT, sizeof values[0], ascending);
  for (int i = 0; i < SORTED_COUNT; i++) sum = fold_word(sum, (uint32_t)values[i]);
  return sum;
}

static uint32_t format_round(uint32_t sum) {
  char text[40];
  for (int i = 0; i < FORMATTED_COUNT; i++) {
    int32_t r = (int32_t)next_random();
    /* Magnitudes from about 1e-10 to 1e9, so %g and %e take every exponent path. */
    double scaled = ldexp((double)r, (int)(next_random() >> 26) - 64);
    sum = fold_text(sum, text, snprintf(text, sizeof text, "%.6f", r / 4096.0));
    sum = fold_text(sum, text, snprintf(text, sizeof text, "%g", scaled));
    sum = fold_text(sum, text, snprintf(text, sizeof text, "%e", scaled));
  }
  return sum;
}

int main(void) {
  uint32_t sum = 2166136261u;
  for (int round = 0; round < ROUNDS; round++) sum = format_round(sort_round(sum));
  printf("checksum %08lx\n", (unsigned long)sum);
  return 0;
}
