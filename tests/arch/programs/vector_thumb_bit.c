/* An exception whose vector has bit 0 clear enters its handler with EPSR.T clear, so the
 * handler's first instruction is a UsageFault INVSTATE whose frame holds the handler's address
 * with T clear and the exception's number. PendSV, below UsageFault in priority, takes the
 * UsageFault; SVCall at UsageFault's priority escalates it to HardFault FORCED. The fault
 * handler sets T in the frame and the handler then runs. The vectors come from a copy of the
 * table in SRAM. */
#include "arch.h"

#define VECTORS 56
#define SVCALL 11
#define PENDSV 14

extern const uint32_t vector_table[VECTORS];
static uint32_t vectors_in_sram[VECTORS] __attribute__((aligned(256)));

volatile uint32_t handler_runs[16];
struct {
  uint32_t count, exception, cfsr, hfsr, pc, xpsr;
} volatile seen;

void on_invstate(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  ++seen.count;
  seen.exception = get_ipsr();
  seen.cfsr = CFSR;
  seen.hfsr = HFSR;
  seen.pc = f->pc;
  seen.xpsr = f->xpsr;
  CFSR = seen.cfsr;
  HFSR = seen.hfsr;
  f->xpsr |= 1u << 24;
}
HANDLER(UsageFault, on_invstate)
HANDLER(HardFault, on_invstate)

void count_run(void) { ++handler_runs[get_ipsr() & 15]; }
void SVC_Handler(void) __attribute__((alias("count_run")));
void PendSV_Handler(void) __attribute__((alias("count_run")));

static void show(const char *name, unsigned exception) {
  say(name);
  say("\n");
  report_dec(" faults", seen.count);
  report_dec(" exception", seen.exception);
  report(" cfsr", seen.cfsr);
  report(" hfsr", seen.hfsr);
  report_dec(" stacked pc at the handler", seen.pc == (vectors_in_sram[exception] & ~1u));
  report_dec(" stacked T", seen.xpsr >> 24 & 1);
  report_dec(" stacked ipsr", seen.xpsr & 0x1FF);
  report_dec(" handler runs", handler_runs[exception]);
  seen.count = seen.exception = seen.cfsr = seen.hfsr = seen.pc = seen.xpsr = 0;
}

int main(void) {
  for (unsigned n = 0; n < VECTORS; ++n) vectors_in_sram[n] = vector_table[n];
  vectors_in_sram[SVCALL] &= ~1u;
  vectors_in_sram[PENDSV] &= ~1u;
  VTOR = (uint32_t)vectors_in_sram;
  SHCSR |= SHCSR_USGFAULTENA;
  SHPR3 = 0x80u << 16; /* PendSV below UsageFault */

  ICSR = ICSR_PENDSVSET;
  __asm volatile("dsb\n isb" ::: "memory");
  show("pendsv vector with bit 0 clear", PENDSV);
  __asm volatile("svc #0" ::: "memory");
  show("svcall vector with bit 0 clear", SVCALL);
  VTOR = (uint32_t)vector_table;
  return 0;
}
