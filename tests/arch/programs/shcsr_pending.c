/* SHCSR's pending bits: writing one pends its exception (SVCall, BusFault, MemManage,
 * UsageFault), which then reads back as pending until it is taken; writing zero unpends it.
 * PRIMASK holds each one off until CPSIE, and in its handler the exception reads as active
 * and no longer pending. */
#include "arch.h"

#define SHCSR_PENDED_BITS 0x0000F000u
#define SHCSR_ACTIVE_BITS 0x00000D8Bu

struct seen_in_handler {
  uint32_t taken, pended, active;
};
volatile struct seen_in_handler seen[16];

void on_exception(void) {
  volatile struct seen_in_handler *s = &seen[get_ipsr() & 15];
  ++s->taken;
  s->pended = SHCSR & SHCSR_PENDED_BITS;
  s->active = SHCSR & SHCSR_ACTIVE_BITS;
}
void SVC_Handler(void) __attribute__((alias("on_exception")));
void MemManage_Handler(void) __attribute__((alias("on_exception")));
void BusFault_Handler(void) __attribute__((alias("on_exception")));
void UsageFault_Handler(void) __attribute__((alias("on_exception")));

static void pend(const char *name, uint32_t pended_bit, unsigned exception) {
  __asm volatile("cpsid i" ::: "memory");
  SHCSR |= pended_bit;
  const uint32_t pended = SHCSR & SHCSR_PENDED_BITS;
  __asm volatile("cpsie i\n isb" ::: "memory");
  say(name);
  say("\n");
  report(" pended reads", pended);
  report_dec(" taken", seen[exception].taken);
  report(" pended in its handler", seen[exception].pended);
  report(" active in its handler", seen[exception].active);
  report(" pended after", SHCSR & SHCSR_PENDED_BITS);
}

int main(void) {
  SHCSR |= SHCSR_MEMFAULTENA | SHCSR_BUSFAULTENA | SHCSR_USGFAULTENA;
  pend("svcall", 1u << 15, 11);
  pend("busfault", 1u << 14, 5);
  pend("memmanage", 1u << 13, 4);
  pend("usagefault", 1u << 12, 6);

  __asm volatile("cpsid i" ::: "memory");
  SHCSR |= 1u << 15;
  SHCSR &= ~(1u << 15);
  const uint32_t pended = SHCSR & SHCSR_PENDED_BITS;
  __asm volatile("cpsie i\n isb" ::: "memory");
  say("svcall pended, then unpended\n");
  report(" pended reads", pended);
  report_dec(" taken in all", seen[11].taken);
  return 0;
}
