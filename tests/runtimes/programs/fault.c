/* A load from an address nothing answers: a bus fault, and with no handler a lockup. */
#include <stdio.h>

int main(void) {
  puts("before the fault");
  return *(volatile int *)0x60000000;
}
