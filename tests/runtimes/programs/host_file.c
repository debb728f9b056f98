/* Host files under --semihosting-root: one read, one written and read back, one outside. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  FILE *in = fopen("input.txt", "r");
  if (!in) {
    printf("input.txt: %s\n", strerror(errno));
    return 1;
  }
  /* Holds 63 characters and the terminator; a longer line is printed in pieces, each with its own
     prefix. */
  char line[64];
  while (fgets(line, sizeof line, in)) printf("read: %s", line);
  fclose(in);

  FILE *out = fopen("output.txt", "w");
  fputs("written by the program\n", out);
  /* Closing flushes the buffered text, so the reopened file has it to read. */
  fclose(out);
  out = fopen("output.txt", "r");
  printf("read back: %s", fgets(line, sizeof line, out) ? line : "nothing\n");
  fclose(out);

  /* Cleared so an earlier call's error can't be reported for this open. */
  errno = 0;
  FILE *outside = fopen("../outside.txt", "r");
  printf("../outside.txt: %s\n", outside ? "opened" : strerror(errno));
  return 0;
}
