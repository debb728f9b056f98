/* BKPT with no debugger attached: halting debug is off and the debug monitor is not enabled,
 * so the debug event escalates to HardFault with HFSR.DEBUGEVT; the frame returns to the BKPT,
 * which the handler steps over. */
#include "arch.h"

volatile uint32_t hard_faults, hfsr_seen, returns_to_bkpt;

void on_hard_fault(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  ++hard_faults;
  hfsr_seen = HFSR;
  HFSR = hfsr_seen;
  returns_to_bkpt = *(const uint16_t *)f->pc == 0xBE01;
  f->pc += 2;
}
HANDLER(HardFault, on_hard_fault)

int main(void) {
  __asm volatile("bkpt 0x01" ::: "memory");
  report_dec("hard faults", hard_faults);
  report("hfsr", hfsr_seen);
  report_dec("frame returns to the bkpt", returns_to_bkpt);
  return 0;
}
