/* Exception returns that fail their checks: an EXC_RETURN of no defined kind, a return to
 * Thread mode while another exception is active (CCR.NONBASETHRDENA clear), and a frame whose
 * exception number does not fit the mode returned to (Thread with IPSR non-zero, Handler with
 * IPSR 0). Each is a UsageFault INVPC taken on the frame that was there, with no new frame:
 * the returning exception is no longer active, and the UsageFault handler's LR is the
 * EXC_RETURN that failed. The UsageFault handler repairs what the return got wrong and
 * returns where it meant to go. */
#include "arch.h"

#define SHCSR_ACTIVE_BITS 0x00000D8Bu
#define IPSR_BITS 0x1FFu
#define SVCALL 11

enum scenario {
  NO_SUCH_KIND = 1,           /* SVC returns with 0xFFFFFFF5 */
  THREAD_FRAME_WITH_IPSR,     /* SVC returns to Thread with IPSR 11 in its frame */
  HANDLER_FROM_ONLY,          /* SVC, the only active exception, returns to Handler */
  HANDLER_FRAME_WITHOUT_IPSR, /* PendSV, nested in SVC, returns to Handler with IPSR 0 */
  THREAD_WHILE_NESTED,        /* PendSV, nested in SVC, returns to Thread */
};

volatile uint32_t scenario;
/* The SP and the stacked PC of the handler's last return. */
volatile uint32_t returning_sp, returning_pc;
struct {
  uint32_t count, cfsr, lr, frame_kept, stacked_ipsr, active;
} volatile seen;

/* A handler whose C function returns the EXC_RETURN it leaves with; the SP and the stacked PC
 * are noted just before. */
#define RETURNING_HANDLER(NAME, FN)                                                        \
  uint32_t FN(struct frame *frame);                                                     \
  __attribute__((naked)) void NAME##_Handler(void) {                                    \
    __asm volatile("mrs r0, msp\n push {r4, lr}\n bl " #FN "\n pop {r4, lr}\n"          \
                   "ldr r1, =returning_sp\n mov r2, sp\n str r2, [r1]\n"                 \
                   "ldr r1, =returning_pc\n ldr r2, [sp, #24]\n str r2, [r1]\n bx r0\n"); \
  }

uint32_t on_svc(struct frame *f) {
  switch (scenario) {
    case NO_SUCH_KIND:
      return 0xFFFFFFF5;
    case THREAD_FRAME_WITH_IPSR:
      f->xpsr |= SVCALL;
      return 0xFFFFFFF9;
    case HANDLER_FROM_ONLY:
      return 0xFFFFFFF1;
    default: /* PendSV preempts here and makes the bad return */
      ICSR = ICSR_PENDSVSET;
      __asm volatile("dsb\n isb" ::: "memory");
      return 0xFFFFFFF9;
  }
}
RETURNING_HANDLER(SVC, on_svc)

uint32_t on_pendsv(struct frame *f) {
  if (scenario == HANDLER_FRAME_WITHOUT_IPSR) {
    f->xpsr &= ~IPSR_BITS;
    return 0xFFFFFFF1;
  }
  return 0xFFFFFFF9;
}
RETURNING_HANDLER(PendSV, on_pendsv)

/* Notes what the fault shows, then returns to where the failed return meant to go. */
uint32_t on_usage_fault(struct frame *f, uint32_t lr) {
  ++seen.count;
  seen.lr = lr;
  seen.cfsr = CFSR;
  CFSR = seen.cfsr;
  seen.active = SHCSR & SHCSR_ACTIVE_BITS;
  seen.frame_kept = (uint32_t)f == returning_sp && f->pc == returning_pc;
  seen.stacked_ipsr = f->xpsr & IPSR_BITS;
  switch (scenario) {
    case THREAD_FRAME_WITH_IPSR:
      f->xpsr &= ~IPSR_BITS;
      return 0xFFFFFFF9;
    case HANDLER_FRAME_WITHOUT_IPSR:
      f->xpsr |= SVCALL;
      return 0xFFFFFFF1;
    case THREAD_WHILE_NESTED:
      return 0xFFFFFFF1;
    default:
      return 0xFFFFFFF9;
  }
}
__attribute__((naked)) void UsageFault_Handler(void) {
  __asm volatile("mrs r0, msp\n mov r1, lr\n push {r4, lr}\n bl on_usage_fault\n"
                 "pop {r4, lr}\n bx r0\n");
}

static void attempt(enum scenario which, const char *name) {
  seen.count = seen.cfsr = seen.lr = seen.frame_kept = seen.stacked_ipsr = seen.active = 0;
  scenario = which;
  __asm volatile("svc #0" ::: "memory");
  say(name);
  say("\n");
  report_dec(" usage faults", seen.count);
  report(" cfsr", seen.cfsr);
  report(" lr", seen.lr);
  report_dec(" on the frame that was there", seen.frame_kept);
  report_dec(" stacked ipsr", seen.stacked_ipsr);
  report(" active", seen.active);
}

int main(void) {
  SHCSR |= SHCSR_USGFAULTENA;
  SHPR2 = 0x80u << 24; /* SVCall below PendSV, so that PendSV nests in it */
  SHPR3 = 0x40u << 16;
  attempt(NO_SUCH_KIND, "svc returns with 0xfffffff5");
  attempt(THREAD_FRAME_WITH_IPSR, "svc returns to thread with ipsr 11 stacked");
  attempt(HANDLER_FROM_ONLY, "svc, the only one active, returns with 0xfffffff1");
  attempt(HANDLER_FRAME_WITHOUT_IPSR, "pendsv in svc returns to handler with ipsr 0 stacked");
  attempt(THREAD_WHILE_NESTED, "pendsv in svc returns with 0xfffffff9");
  report("active at the end", SHCSR & SHCSR_ACTIVE_BITS);
  return 0;
}
