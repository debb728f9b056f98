/* The NVIC latches a pending interrupt: once the UART has raised its line, the interrupt stays
 * pending after the UART drops the line again, and its handler runs once when it is unmasked. */
#include "arch.h"

#define COMIEN (*(volatile uint8_t *)0x40005004)
#define COMIIR (*(volatile uint8_t *)0x40005008)
#define UART_IRQ 17

volatile uint32_t uart_interrupts;

void IRQ17_Handler(void) {
  ++uart_interrupts;
  COMIEN = 0;
}

int main(void) {
  __asm volatile("cpsid i" ::: "memory");
  NVIC_ISER0 = 1u << UART_IRQ;
  COMIEN = 0x02; /* ETBEI: the empty transmit register raises the line */
  report_dec("pending after the line rose", NVIC_ISPR0 >> UART_IRQ & 1);
  (void)COMIIR; /* reading the transmit-empty status drops the line */
  report_dec("pending after the line fell", NVIC_ISPR0 >> UART_IRQ & 1);
  __asm volatile("cpsie i\n isb" ::: "memory");
  report_dec("handler runs", uart_interrupts);
  return 0;
}
