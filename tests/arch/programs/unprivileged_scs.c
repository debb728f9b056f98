/* The System Control Space answers privileged accesses only: an unprivileged load or store
 * there, and LDRT or STRT from privileged code (they access as unprivileged), is a precise
 * BusFault with BFAR at the address, and the store does not happen. The one exception is STIR
 * while CCR.USERSETMPEND is set: it then pends the interrupt it names. */
#include "fault_attempt.h"

#define CCR_USERSETMPEND (1u << 1)
#define IRQ 5

volatile uint32_t interrupts;

HANDLER(HardFault, record_fault)
HANDLER(BusFault, record_fault)
void IRQ5_Handler(void) { ++interrupts; }
/* Back to privileged after an unprivileged attempt. */
void SVC_Handler(void) { set_control(get_control() & ~1u); }

/* Runs CODE in unprivileged Thread mode. */
#define UNPRIVILEGED(code) ATTEMPT_THEN("movs r0, #1\n msr control, r0\n isb\n" code, "svc #0")

static void show(const char *name) {
  if (!show_fault(name)) return;
  report(" bfar", fault.bfar);
}

int main(void) {
  SHCSR |= SHCSR_BUSFAULTENA;
  UNPRIVILEGED("ldr r0, =0xE000ED04\n ldr r1, [r0]");
  show("unprivileged ldr of icsr");
  UNPRIVILEGED("ldr r0, =0xE000E100\n ldr r1, [r0]");
  show("unprivileged ldr of nvic_iser0");
  ATTEMPT("ldr r0, =0xE000ED08\n ldrt r1, [r0]");
  show("ldrt of vtor");
  const uint32_t vtor = VTOR;
  ATTEMPT("ldr r0, =0xE000ED08\n ldr r1, =0x20000000\n strt r1, [r0]");
  const uint32_t vtor_after = VTOR;
  VTOR = vtor;
  show("strt to vtor");
  report(" vtor after", vtor_after);

  NVIC_ISER0 = 1u << IRQ;
  UNPRIVILEGED("ldr r0, =0xE000EF00\n movs r1, #5\n str r1, [r0]");
  show("unprivileged stir");
  report_dec(" interrupts", interrupts);
  CCR |= CCR_USERSETMPEND;
  UNPRIVILEGED("ldr r0, =0xE000EF00\n movs r1, #5\n str r1, [r0]\n dsb\n isb");
  show("unprivileged stir with USERSETMPEND");
  report_dec(" interrupts", interrupts);
  CCR &= ~CCR_USERSETMPEND;
  NVIC_ICER0 = 1u << IRQ;
  return 0;
}
