/* atexit handlers run after main returns, last registered first; the status is main's. */
#include <stdio.h>
#include <stdlib.h>

static void registered_first(void) { puts("registered first, runs last"); }
static void registered_second(void) { puts("registered second, runs first"); }

int main(void) {
  atexit(registered_first);
  atexit(registered_second);
  puts("main returns 5");
  return 5;
}
