/* IT blocks: condition-failed instructions do nothing but still take their slot, and an
 * interrupt between two instructions of a block returns into the rest of it (the IT state
 * travels in the stacked xPSR and the handler starts outside any block). */
#include "arch.h"

volatile uint32_t ticks, handler_it_bits;

void on_tick(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  (void)f;
  ++ticks;
  uint32_t xpsr;
  __asm volatile("mrs %0, epsr" : "=r"(xpsr));
  handler_it_bits |= xpsr & 0x0600FC00;
}
HANDLER(SysTick, on_tick)

/* 100 passes through an itttt block whose condition holds on every other pass. */
static uint32_t alternating_blocks(void) {
  uint32_t taken = 0, skipped = 0, pass = 0;
  __asm volatile(
      "1:\n"
      "  tst %[pass], #1\n"
      "  itttt eq\n"
      "  addeq %[taken], #1\n"
      "  addeq %[taken], #2\n"
      "  addeq %[taken], #3\n"
      "  addeq %[taken], #4\n"
      "  it ne\n"
      "  addne %[skipped], #1\n"
      "  adds %[pass], #1\n"
      "  cmp %[pass], #100\n"
      "  blo 1b\n"
      : [taken] "+r"(taken), [skipped] "+r"(skipped), [pass] "+r"(pass)
      :
      : "cc");
  return taken * 1000 + skipped;
}

/* The same kind of loop with SysTick interrupting it every 100 cycles, so that interrupts land
 * inside the blocks; a block resumed in the wrong state would change the sums. */
static uint32_t interrupted_blocks(void) {
  uint32_t a = 0, b = 0, pass = 0;
  __asm volatile(
      "1:\n"
      "  tst %[pass], #3\n"
      "  ittet ne\n"
      "  addne %[a], #1\n"
      "  addne %[a], #2\n"
      "  addeq %[b], #5\n"
      "  addne %[b], #1\n"
      "  adds %[pass], #1\n"
      "  cmp %[pass], #2000\n"
      "  blo 1b\n"
      : [a] "+r"(a), [b] "+r"(b), [pass] "+r"(pass)
      :
      : "cc");
  return a * 10000 + b;
}

int main(void) {
  report_dec("alternating itttt", alternating_blocks());
  SYST_RVR = 99;
  SYST_CVR = 0;
  SYST_CSR = 7;
  uint32_t sums = interrupted_blocks();
  SYST_CSR = 0;
  report_dec("interrupted ittet", sums);
  report_dec("interrupted at all", ticks > 2);
  report("it bits seen by the handler", handler_it_bits);
  return 0;
}
