/* An exception return whose stacked xPSR has T clear does not go on in Thumb state: it is a
 * UsageFault with CFSR.INVSTATE, taken on the instruction it returned to, whose frame shows T
 * clear. The UsageFault handler here sets T in that frame, and the thread goes on. */
#include "arch.h"

volatile uint32_t cfsr_seen, stacked_thumb, return_matches, usage_faults, pendsv_return;

void on_pendsv(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  pendsv_return = f->pc;
  f->xpsr &= ~(1u << 24);
}
HANDLER(PendSV, on_pendsv)

void on_usage_fault(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  ++usage_faults;
  cfsr_seen = CFSR;
  CFSR = cfsr_seen;
  stacked_thumb = f->xpsr >> 24 & 1;
  return_matches = f->pc == pendsv_return;
  f->xpsr |= 1u << 24;
}
HANDLER(UsageFault, on_usage_fault)

int main(void) {
  SHCSR |= SHCSR_USGFAULTENA;
  __asm volatile(
      "  ldr r0, =0xE000ED04\n"
      "  ldr r1, =0x10000000\n" /* PENDSVSET */
      "  str r1, [r0]\n"
      "  dsb\n"
      "  isb\n"
      :
      :
      : "r0", "r1", "memory");
  report_dec("usage faults", usage_faults);
  report("cfsr", cfsr_seen);
  report_dec("stacked T", stacked_thumb);
  report_dec("faults where PendSV returned to", return_matches);
  return 0;
}
