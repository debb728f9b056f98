/* CCR.UNALIGN_TRP traps every unaligned word and halfword access of the instructions that
 * allow one, whatever their addressing: SP-relative LDR.W, LDRH.W and STR.W, a literal LDR.W
 * relative to the PC, and the table entry TBH reads. Each is then a UsageFault UNALIGNED at
 * the instruction; without the trap each goes through. */
#include "fault_attempt.h"

/* Read by TBH one byte in, so that its unaligned entry is 0: a branch to the next instruction. */
uint8_t zeros[4];

HANDLER(UsageFault, record_fault)

/* The SP-relative forms use 16 bytes of stack reserved around them. */
#define ON_STACK(instruction) ATTEMPT_THEN("mov r2, sp\n sub sp, #16\n" instruction, "mov sp, r2")

static void show(const char *name) {
  if (!show_fault(name)) return;
  report(" stacked instruction", *(const uint16_t *)fault.pc);
}

static void every_form(void) {
  ON_STACK("ldr.w r1, [sp, #1]");
  show("ldr.w r1, [sp, #1]");
  ON_STACK("ldrh.w r1, [sp, #1]");
  show("ldrh.w r1, [sp, #1]");
  ON_STACK("movs r1, #0\n str.w r1, [sp, #1]");
  show("str.w r1, [sp, #1]");
  ATTEMPT("ldr.w r1, [pc, #1]");
  show("ldr.w r1, [pc, #1]");
  ATTEMPT("ldr r0, =zeros + 1\n movs r1, #0\n tbh [r0, r1, lsl #1]");
  show("tbh [r0, r1, lsl #1]");
}

int main(void) {
  SHCSR |= SHCSR_USGFAULTENA;
  say("with UNALIGN_TRP\n");
  CCR |= CCR_UNALIGN_TRP;
  every_form();
  CCR &= ~CCR_UNALIGN_TRP;
  say("without UNALIGN_TRP\n");
  every_form();
  return 0;
}
