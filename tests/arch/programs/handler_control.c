/* MSR CONTROL in Handler mode: SPSEL is written only in Thread mode, so setting it in a handler
 * is ignored and the handler stays on the main stack; nPRIV is written, but Handler mode is
 * privileged whatever it says. The SVC handler below makes the writes without using the stack
 * in between, so that a core that wrongly switched stacks still gets back. */
#include "arch.h"

/* CONTROL after writing 2; SP minus MSP after it; CONTROL after writing 3; ICSR.VECTACTIVE
 * read with nPRIV set. */
volatile uint32_t handler_seen[4];
static uint32_t process_stack[32] __attribute__((aligned(8)));

__attribute__((naked)) void SVC_Handler(void) {
  __asm volatile(
      "ldr r3, =handler_seen\n"
      "movs r0, #2\n msr control, r0\n isb\n"
      "mrs r1, control\n str r1, [r3]\n"
      "mov r1, sp\n mrs r2, msp\n subs r1, r1, r2\n str r1, [r3, #4]\n"
      "movs r0, #3\n msr control, r0\n isb\n"
      "mrs r1, control\n str r1, [r3, #8]\n"
      "ldr r1, =0xE000ED04\n ldr r1, [r1]\n ubfx r1, r1, #0, #9\n str r1, [r3, #12]\n"
      "movs r0, #0\n msr control, r0\n isb\n"
      "bx lr\n");
}

int main(void) {
  set_psp((uint32_t)&process_stack[32]);
  __asm volatile("svc #0" ::: "memory");
  report("control after writing 2 in a handler", handler_seen[0]);
  report("sp minus msp after it", handler_seen[1]);
  report("control after writing 3 in a handler", handler_seen[2]);
  report_dec("vectactive read with npriv set", handler_seen[3]);
  report_dec("psp untouched", get_psp() == (uint32_t)&process_stack[32]);
  return 0;
}
