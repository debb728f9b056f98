/* Faults and their status registers: each attempt below faults once; the handler records
 * which exception took it with CFSR, HFSR and BFAR, clears them and resumes at the attempt's
 * end. BusFault and UsageFault go to their own handlers once SHCSR enables them; before that
 * they escalate to HardFault (FORCED). */
#include "arch.h"

#define BFAR REG32(0xE000ED38)

volatile uint32_t exception_seen, cfsr_seen, hfsr_seen, bfar_seen, resume_at;

void on_fault(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  exception_seen = get_ipsr();
  cfsr_seen = CFSR;
  hfsr_seen = HFSR;
  bfar_seen = (cfsr_seen & (1u << 15)) ? BFAR : 0;
  CFSR = cfsr_seen;
  HFSR = hfsr_seen;
  f->pc = resume_at;
  f->xpsr = 1u << 24;
}
HANDLER(HardFault, on_fault)
HANDLER(BusFault, on_fault)
HANDLER(UsageFault, on_fault)
HANDLER(MemManage, on_fault)

static void show(const char *name) {
  say(name);
  say("\n");
  report_dec(" exception", exception_seen);
  report(" cfsr", cfsr_seen);
  report(" hfsr", hfsr_seen);
  report(" bfar", bfar_seen);
  exception_seen = cfsr_seen = hfsr_seen = bfar_seen = 0;
}

#define ATTEMPT(name, code)                                                                     \
  do {                                                                                          \
    __asm volatile("adr r3, 1f\n orr r3, r3, #1\n str r3, [%[resume]]\n" code "\n.balign 4\n1:" \
                   :                                                                            \
                   : [resume] "r"(&resume_at)                                                   \
                   : "r0", "r1", "r2", "r3", "memory");                                         \
    show(name);                                                                                 \
  } while (0)

int main(void) {
  ATTEMPT("load from nothing, escalated", "ldr r0, =0x30000000\n ldr r1, [r0]");
  ATTEMPT("undefined instruction, escalated", "udf #0");
  SHCSR |= SHCSR_BUSFAULTENA | SHCSR_USGFAULTENA;
  ATTEMPT("load from nothing", "ldr r0, =0x30000004\n ldr r1, [r0]");
  ATTEMPT("store to nothing", "ldr r0, =0x30000008\n str r1, [r0]");
  ATTEMPT("undefined instruction", "udf #0");
  CCR |= 1u << 4; /* DIV_0_TRP */
  ATTEMPT("divide by zero", "movs r1, #0\n movs r0, #5\n udiv r0, r0, r1");
  CCR &= ~(1u << 4);
  ATTEMPT("divide by zero without the trap", "movs r1, #0\n movs r0, #5\n udiv r0, r0, r1");
  ATTEMPT("branch to ARM state", "adr r0, 2f\n bx r0\n.balign 4\n2: nop");
  return 0;
}
