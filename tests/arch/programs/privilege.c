/* Privilege and the two stacks: exceptions taken from unprivileged Thread mode and from a
 * thread on the process stack run their handler privileged on the main stack, and return to
 * the thread as it was (EXC_RETURN 0xFFFFFFF9 for MSP, 0xFFFFFFFD for PSP). */
#include "arch.h"

volatile uint32_t svc_calls, svc_exc_return, svc_control, svc_exc_return_psp;
volatile uint32_t tick_count, tick_exc_return, tick_control, tick_msp_ok;
static uint32_t process_stack[64] __attribute__((aligned(8)));
static uint32_t msp_at_start;

/* svc #1 makes the thread privileged again; any other number only records. */
void on_svc(struct frame *f, uint32_t exc_return) {
  ++svc_calls;
  svc_exc_return = exc_return;
  svc_control = get_control();
  if (((const uint8_t *)f->pc)[-2] == 1) set_control(get_control() & ~1u);
}
HANDLER(SVC, on_svc)

void on_tick(struct frame *f, uint32_t exc_return) {
  (void)f;
  ++tick_count;
  tick_exc_return = exc_return;
  tick_control = get_control();
  tick_msp_ok = get_msp() < msp_at_start;
}
HANDLER(SysTick, on_tick)

int main(void) {
  msp_at_start = get_msp();

  /* Unprivileged, on the main stack. */
  set_control(1);
  __asm volatile("svc #0" ::: "memory");
  uint32_t exc_return = svc_exc_return, control = svc_control;
  __asm volatile("svc #1" ::: "memory");
  /* Semihosting answers privileged code only. */
  report("unprivileged svc exc_return", exc_return);
  report("unprivileged svc control", control);
  report("control after svc #1", get_control());

  /* Privileged, then unprivileged, on the process stack; SysTick interrupts the second. The
   * thread uses no stack of its own while SP is the PSP. */
  SYST_RVR = 199;
  SYST_CVR = 0;
  __asm volatile(
      "msr psp, %[psp]\n"
      "movs r1, #2\n msr control, r1\n isb\n"
      "svc #0\n"
      "ldr r1, =svc_exc_return_psp\n ldr r2, =svc_exc_return\n ldr r2, [r2]\n str r2, [r1]\n"
      "ldr r1, =0xE000E010\n movs r2, #3\n str r2, [r1]\n" /* SysTick on, with its interrupt */
      "movs r1, #3\n msr control, r1\n isb\n"
      "ldr r3, =tick_count\n"
      "1: ldr r2, [r3]\n cmp r2, #3\n blo 1b\n"
      "svc #1\n"
      "movs r1, #0\n msr control, r1\n isb\n"
      :
      : [psp] "r"(&process_stack[64])
      : "r1", "r2", "r3", "memory");
  SYST_CSR = 0;
  report("psp svc exc_return", svc_exc_return_psp);
  report_dec("systick interrupts", tick_count);
  report("systick exc_return", tick_exc_return);
  report("systick control", tick_control);
  report_dec("systick on main stack", tick_msp_ok);
  report("psp back at its top", get_psp() == (uint32_t)&process_stack[64]);
  report("control at the end", get_control());
  return 0;
}
