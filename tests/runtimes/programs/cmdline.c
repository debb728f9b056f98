/* The command line: the image's name, then the words of --semihosting-cmdline. (picolibc's
 * crt0-semihost puts "program-name" before them, and has no argv with crt0-hosted.) */
#include <stdio.h>

int main(int argc, char **argv) {
  printf("argc %d\n", argc);
  for (int i = 0; i < argc; ++i) printf("argv[%d] %s\n", i, argv[i]);
  return 0;
}
