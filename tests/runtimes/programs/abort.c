/* abort(): status 134, as a shell shows a program that SIGABRT ended. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  puts("aborting");
  fflush(stdout);
  abort();
}
