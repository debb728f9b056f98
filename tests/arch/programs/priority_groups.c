/* Priority grouping: with PRIGROUP 5 only bits 7:6 of a priority decide preemption, the rest
 * orders pending interrupts of one group. A running IRQ at 0x60 is not preempted by one at 0x40
 * (same group), which runs after it; one at 0x20 (a higher group) preempts it. BASEPRI masks
 * by group too. */
#include "arch.h"

static char log_text[32];
static unsigned log_length;

static void note(char c) {
  if (log_length + 1 < sizeof log_text) log_text[log_length++] = c;
}

void IRQ0_Handler(void) {
  note('0');
  NVIC_ISPR0 = 1u << 1; /* 0x40: same group, waits */
  __asm volatile("dsb\n isb" ::: "memory");
  note('a');
  NVIC_ISPR0 = 1u << 2; /* 0x20: higher group, preempts */
  __asm volatile("dsb\n isb" ::: "memory");
  note('b');
}
void IRQ1_Handler(void) { note('1'); }
void IRQ2_Handler(void) { note('2'); }

int main(void) {
  AIRCR = 0x05FA0000u | (5u << 8);
  NVIC_IPR(0) = 0x60;
  NVIC_IPR(1) = 0x40;
  NVIC_IPR(2) = 0x20;
  NVIC_ISER0 = 0x7;
  NVIC_ISPR0 = 1u << 0;
  __asm volatile("dsb\n isb" ::: "memory");
  note('-');
  /* BASEPRI 0x60 masks group 01 (0x40 too) but not group 00 (0x20). */
  __asm volatile("movs r0, #0x60\n msr basepri, r0" ::: "r0", "memory");
  NVIC_ISPR0 = (1u << 1) | (1u << 2);
  __asm volatile("dsb\n isb" ::: "memory");
  note('|');
  __asm volatile("movs r0, #0\n msr basepri, r0\n isb" ::: "r0", "memory");
  note(0);
  say("order ");
  say(log_text);
  say("\n");
  report("prigroup read back", AIRCR >> 8 & 7);
  return 0;
}
