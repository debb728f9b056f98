/* Lines from standard input, after a prompt that has no line feed, up to the end of the input
 * or a line "quit". (picolibc 1.8 cannot see the end of its semihosting stdin: SYS_READC has no
 * way to say it, so a picolibc program needs a last line of its own.) */
#include <stdio.h>
#include <string.h>

int main(void) {
  fputs("name? ", stdout);
  fflush(stdout);
  char line[64];
  int lines = 0;
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = '\0';
    if (strcmp(line, "quit") == 0) break;
    printf("%d: [%s]\n", ++lines, line);
  }
  printf("%d lines\n", lines);
  return 0;
}
