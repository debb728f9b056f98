/* Faults inside IT blocks: an instruction whose condition holds checks its alignment and its
 * divisor as it would outside a block, and faults at itself; the stacked xPSR carries the IT
 * state of that instruction, so that a return would go on inside the block. An instruction
 * whose condition fails does not fault. */
#include "fault_attempt.h"

#define CCR_DIV_0_TRP (1u << 4)
#define XPSR_IT_BITS 0x0600FC00u

/* Referenced by name from the assembly. */
uint8_t bytes[16] __attribute__((aligned(8)));

HANDLER(HardFault, record_fault)
HANDLER(BusFault, record_fault)
HANDLER(UsageFault, record_fault)

static void show(const char *name) {
  if (!show_fault(name)) return;
  report(" stacked it bits", fault.xpsr & XPSR_IT_BITS);
  report(" stacked instruction", *(const uint16_t *)fault.pc);
}

int main(void) {
  SHCSR |= SHCSR_BUSFAULTENA | SHCSR_USGFAULTENA;
  ATTEMPT("ldr r0, =bytes + 1\n movs r1, #1\n"
          "ittt ne\n movne r2, #0\n ldrdne r2, r3, [r0]\n movne r1, #2");
  show("unaligned ldrd, second of ittt ne");
  ATTEMPT("ldr r0, =bytes + 1\n cmp r0, #0\n"
          "ite eq\n ldrdeq r2, r3, [r0]\n movne r1, #1");
  show("unaligned ldrd, condition failed in ite eq");
  CCR |= CCR_UNALIGN_TRP;
  ATTEMPT("ldr r0, =bytes + 1\n cmp r0, #0\n"
          "itte eq\n moveq r1, #1\n moveq r1, #2\n ldrne r1, [r0]");
  show("unaligned ldr with UNALIGN_TRP, third of itte eq");
  CCR &= ~CCR_UNALIGN_TRP;
  CCR |= CCR_DIV_0_TRP;
  ATTEMPT("movs r1, #0\n movs r0, #5\n cmp r0, r0\n"
          "ite cs\n udivcs r0, r0, r1\n movcc r0, #1");
  show("udiv by zero with DIV_0_TRP, first of ite cs");
  CCR &= ~CCR_DIV_0_TRP;
  ATTEMPT("ldr r0, =0x30000000\n cmp r0, #0\n"
          "itete ne\n ldrne r1, [r0]\n moveq r1, #1\n movne r1, #2\n moveq r1, #3");
  show("load from nothing, first of itete ne");
  return 0;
}
