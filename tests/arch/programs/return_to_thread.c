/* An exception return to Thread mode (EXC_RETURN 0xFFFFFFF9) while another exception is still
 * active is allowed only with CCR.NONBASETHRDENA set; with it clear, it is a UsageFault with
 * CFSR.INVPC. SVC, called from PendSV, returns so twice: first with the bit set, into a thread
 * function it puts in its frame, and then, called from that thread, with the bit clear. The
 * UsageFault handler reports and ends the program. */
#include "arch.h"

#define CCR_NONBASETHRDENA (1u << 0)
#define SHCSR_PENDSVACT (1u << 10)

volatile uint32_t svc_calls;

static void thread_while_pendsv_is_active(void);

uint32_t on_svc(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  if (++svc_calls == 1) {
    /* A Thread mode frame: IPSR 0, and the stack alignment bit as it was stacked. */
    f->pc = (uint32_t)thread_while_pendsv_is_active & ~1u;
    f->xpsr = (f->xpsr & (1u << 9)) | (1u << 24);
  }
  return 0xFFFFFFF9;
}
HANDLER_RETURNING(SVC, on_svc)

void PendSV_Handler(void) {
  __asm volatile("svc #0" ::: "memory");
  say("SVC returned to PendSV\n");
  end_program(1);
}

static void thread_while_pendsv_is_active(void) {
  report_dec("thread ipsr", get_ipsr());
  report_dec("pendsv active", (SHCSR & SHCSR_PENDSVACT) != 0);
  CCR &= ~CCR_NONBASETHRDENA;
  __asm volatile("svc #0" ::: "memory");
  say("SVC returned without a fault\n");
  end_program(1);
}

void on_usage_fault(struct frame *f, uint32_t exc_return) {
  (void)f;
  (void)exc_return;
  report_dec("fault exception", get_ipsr());
  report("cfsr", CFSR);
  end_program(0);
}
HANDLER(UsageFault, on_usage_fault)

int main(void) {
  SHCSR |= SHCSR_USGFAULTENA;
  SHPR2 = 0x40u << 24; /* SVC above PendSV */
  SHPR3 = 0x80u << 16;
  CCR |= CCR_NONBASETHRDENA;
  ICSR = ICSR_PENDSVSET;
  __asm volatile("dsb\n isb" ::: "memory");
  say("PendSV returned\n");
  return 1;
}
