/* Nothing answers at 0x60000000 on this chip. A branch there is a fetch that the bus rejects:
 * a BusFault IBUSERR with the stacked PC at that address (BFAR is not valid for a fetch), or
 * HardFault FORCED while BusFault is disabled. A load from there is a precise BusFault with
 * BFAR at the address. */
#include "fault_attempt.h"

HANDLER(HardFault, record_fault)
HANDLER(BusFault, record_fault)

static int show(const char *name) {
  if (!show_fault(name)) return 0;
  report(" bfar", fault.bfar);
  return 1;
}

static void show_fetch(const char *name) {
  if (show(name)) report(" stacked pc", fault.pc);
}

int main(void) {
  ATTEMPT("ldr r0, =0x60000001\n bx r0");
  show_fetch("branch to 0x60000000, escalated");
  SHCSR |= SHCSR_BUSFAULTENA;
  ATTEMPT("ldr r0, =0x60000001\n bx r0");
  show_fetch("branch to 0x60000000");
  ATTEMPT("ldr r0, =0x60000000\n ldr r1, [r0]");
  show("load from 0x60000000");
  return 0;
}
