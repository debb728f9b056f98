/* An exception return to Handler mode (EXC_RETURN 0xFFFFFFF1) from the only active exception
 * has no handler to go back to: it is a UsageFault with CFSR.INVPC. PendSV, below UsageFault in
 * priority, returns so from the thread. The UsageFault handler reports and ends the program:
 * which frame a return from it would take is not what this program checks. */
#include "arch.h"

uint32_t on_pendsv(struct frame *f, uint32_t exc_return) {
  (void)f;
  (void)exc_return;
  return 0xFFFFFFF1;
}
HANDLER_RETURNING(PendSV, on_pendsv)

void on_usage_fault(struct frame *f, uint32_t exc_return) {
  (void)f;
  (void)exc_return;
  report_dec("fault exception", get_ipsr());
  report("cfsr", CFSR);
  end_program(0);
}
HANDLER(UsageFault, on_usage_fault)

int main(void) {
  SHCSR |= SHCSR_USGFAULTENA;
  SHPR3 = 0xE0u << 16; /* PendSV lowest */
  ICSR = ICSR_PENDSVSET;
  __asm volatile("dsb\n isb" ::: "memory");
  say("PendSV returned without a fault\n");
  return 1;
}
