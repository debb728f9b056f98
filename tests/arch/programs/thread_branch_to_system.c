/* In Thread mode an address in 0xF0000000-0xFFFFFFFF is no exception return: a branch there is
 * an ordinary branch. With bit 0 clear it leaves Thumb state, and the next instruction is a
 * UsageFault INVSTATE whose frame holds the target with T clear. With bit 0 set it fetches
 * from the system region, which never executes: a MemManage fault IACCVIOL, or HardFault
 * FORCED while MemManage is disabled. */
#include "fault_attempt.h"

HANDLER(HardFault, record_fault)
HANDLER(MemManage, record_fault)
HANDLER(UsageFault, record_fault)

static void show(const char *name) {
  if (!show_fault(name)) return;
  report(" stacked pc", fault.pc);
  report_dec(" stacked T", fault.xpsr >> 24 & 1);
}

int main(void) {
  SHCSR |= SHCSR_USGFAULTENA | SHCSR_MEMFAULTENA;
  ATTEMPT("ldr r0, =0xF0000000\n bx r0");
  show("bx to 0xf0000000");
  ATTEMPT("ldr r0, =0xF0000001\n bx r0");
  show("bx to 0xf0000001");
  ATTEMPT("ldr r0, =0xFFFFFFF9\n push {r0}\n pop {pc}");
  show("pop pc of 0xfffffff9");
  SHCSR &= ~SHCSR_MEMFAULTENA;
  ATTEMPT("ldr r0, =0xF0000001\n bx r0");
  show("bx to 0xf0000001, memmanage disabled");
  return 0;
}
