/* Exception priorities: of two pending interrupts the higher priority goes first and the other
 * tail-chains after it with the same EXC_RETURN; a higher priority preempts a running handler
 * (nested, EXC_RETURN 0xFFFFFFF1), an equal one waits for it to return; PendSV at the lowest
 * priority runs last. */
#include "arch.h"

static char log_text[64];
static unsigned log_length;
volatile uint32_t lr_of[4];

static void note(char c) {
  if (log_length + 1 < sizeof log_text) log_text[log_length++] = c;
}

void on_irq0(struct frame *f, uint32_t exc_return) {
  (void)f;
  lr_of[0] = exc_return;
  note('0');
  NVIC_ISPR0 = 1u << 2; /* IRQ 2, priority 0x40: preempts this handler */
  __asm volatile("dsb\n isb" ::: "memory");
  note('o');
}
HANDLER(IRQ0, on_irq0)

void on_irq1(struct frame *f, uint32_t exc_return) {
  (void)f;
  lr_of[1] = exc_return;
  note('1');
  NVIC_ISPR0 = 1u << 3; /* IRQ 3, same priority as this one: waits */
  ICSR = ICSR_PENDSVSET;
  __asm volatile("dsb\n isb" ::: "memory");
  note('i');
}
HANDLER(IRQ1, on_irq1)

void on_irq2(struct frame *f, uint32_t exc_return) {
  (void)f;
  lr_of[2] = exc_return;
  note('2');
}
HANDLER(IRQ2, on_irq2)

void IRQ3_Handler(void) { note('3'); }
void PendSV_Handler(void) { note('P'); }

int main(void) {
  NVIC_IPR(0) = 0x80;
  NVIC_IPR(1) = 0x60;
  NVIC_IPR(2) = 0x40;
  NVIC_IPR(3) = 0x60;
  SHPR3 = 0xE0u << 16; /* PendSV lowest */
  NVIC_ISER0 = 0xF;
  __asm volatile("cpsid i" ::: "memory");
  NVIC_ISPR0 = 0x3; /* IRQ 0 and IRQ 1 together */
  __asm volatile("cpsie i\n isb" ::: "memory");
  note(0);
  say("order ");
  say(log_text);
  say("\n");
  report("irq1 exc_return", lr_of[1]);
  report("irq0 exc_return", lr_of[0]);
  report("irq2 exc_return", lr_of[2]);
  report("active at the end", NVIC_IABR0);
  return 0;
}
