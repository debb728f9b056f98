/* A failed assert: its message on stderr, then abort(). */
#include <assert.h>
#include <stdio.h>

int main(void) {
  volatile int answer = 42;
  puts("checking the answer");
  assert(answer == 43);
  puts("not reached");
  return 0;
}
