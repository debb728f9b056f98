/* Attempts that fault, for programs that check which fault an instruction takes. ATTEMPT runs a
 * piece of assembly; record_fault, installed as a fault handler with HANDLER, keeps what the
 * fault showed (the exception, CFSR, HFSR, BFAR and the stacked PC and xPSR), clears the status
 * registers and resumes the thread at the end of the attempt, in Thumb state outside any IT
 * block. Included by the one source file of a program. */
#ifndef FAULT_ATTEMPT_H
#define FAULT_ATTEMPT_H
#include "arch.h"

#define BFAR REG32(0xE000ED38)
#define CFSR_BFARVALID (1u << 15)

struct fault_record {
  uint32_t count, exception, cfsr, hfsr, bfar, pc, xpsr;
};
volatile struct fault_record fault;
volatile uint32_t resume_at;

void record_fault(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  ++fault.count;
  fault.exception = get_ipsr();
  fault.cfsr = CFSR;
  fault.hfsr = HFSR;
  fault.bfar = (fault.cfsr & CFSR_BFARVALID) ? BFAR : 0;
  fault.pc = f->pc;
  fault.xpsr = f->xpsr;
  CFSR = fault.cfsr;
  HFSR = fault.hfsr;
  f->pc = resume_at;
  f->xpsr = 1u << 24;
}

static inline void forget_fault(void) {
  fault.count = fault.exception = fault.cfsr = fault.hfsr = fault.bfar = fault.pc = fault.xpsr = 0;
}

/* Runs CODE (assembly; it may use r0-r3) with the resume address set to its end, then AFTER,
 * which runs whether CODE faulted or not. */
#define ATTEMPT_THEN(code, after)                                                             \
  do {                                                                                        \
    forget_fault();                                                                           \
    __asm volatile("adr r3, 1f\n orr r3, r3, #1\n str r3, [%[resume]]\n" code                  \
                   "\n.balign 4\n1:\n" after                                                  \
                   :                                                                          \
                   : [resume] "r"(&resume_at)                                                 \
                   : "r0", "r1", "r2", "r3", "memory", "cc");                                 \
  } while (0)
#define ATTEMPT(code) ATTEMPT_THEN(code, "")

/* The fault as lines under NAME: how many, and which exception took it with the status it
 * left. The result says whether there was one. */
static inline int show_fault(const char *name) {
  say(name);
  say("\n");
  report_dec(" faults", fault.count);
  if (!fault.count) return 0;
  report_dec(" exception", fault.exception);
  report(" cfsr", fault.cfsr);
  report(" hfsr", fault.hfsr);
  return 1;
}

#endif
