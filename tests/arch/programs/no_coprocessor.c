/* The Cortex-M3 has no coprocessors and no FPU: a floating-point instruction and a coprocessor
 * access to any coprocessor are a UsageFault NOCP at the instruction, or HardFault FORCED while
 * UsageFault is disabled. The encodings are written out, since the assembler for this core
 * rightly refuses the mnemonics. */
#include "fault_attempt.h"

HANDLER(HardFault, record_fault)
HANDLER(UsageFault, record_fault)

static void show(const char *name) {
  if (!show_fault(name)) return;
  report(" stacked instruction", *(const uint16_t *)fault.pc);
}

int main(void) {
  ATTEMPT(".inst.w 0xee000a10"); /* vmov s0, r0 */
  show("vmov s0, r0, escalated");
  SHCSR |= SHCSR_USGFAULTENA;
  ATTEMPT(".inst.w 0xee000a10"); /* vmov s0, r0 */
  show("vmov s0, r0");
  ATTEMPT("ldr r0, =zero_word\n .inst.w 0xed900a00"); /* vldr s0, [r0] */
  show("vldr s0, [r0]");
  ATTEMPT(".inst.w 0xee300a00"); /* vadd.f32 s0, s0, s0 */
  show("vadd.f32 s0, s0, s0");
  ATTEMPT("mrc p15, 0, r0, c0, c0, 0");
  show("mrc p15, 0, r0, c0, c0, 0");
  ATTEMPT("movs r0, #0\n mcr p15, 0, r0, c7, c5, 0");
  show("mcr p15, 0, r0, c7, c5, 0");
  ATTEMPT("cdp p7, 0, c0, c0, c0, 0");
  show("cdp p7, 0, c0, c0, c0, 0");
  return 0;
}

/* Where the vldr would load from. */
const uint32_t zero_word = 0;
