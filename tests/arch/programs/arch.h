/* What every architecture test program shares: the system registers it touches, semihosting
 * output, and the exception handlers' view of the frame the core stacked. */
#ifndef ARCH_H
#define ARCH_H
#include <stdint.h>

#define REG32(address) (*(volatile uint32_t *)(address))
#define ICSR REG32(0xE000ED04)
#define VTOR REG32(0xE000ED08)
#define AIRCR REG32(0xE000ED0C)
#define SCR REG32(0xE000ED10)
#define CCR REG32(0xE000ED14)
#define SHPR2 REG32(0xE000ED1C)
#define SHPR3 REG32(0xE000ED20)
#define SHCSR REG32(0xE000ED24)
#define CFSR REG32(0xE000ED28)
#define HFSR REG32(0xE000ED2C)
#define SYST_CSR REG32(0xE000E010)
#define SYST_RVR REG32(0xE000E014)
#define SYST_CVR REG32(0xE000E018)
#define NVIC_ISER0 REG32(0xE000E100)
#define NVIC_ICER0 REG32(0xE000E180)
#define NVIC_ISPR0 REG32(0xE000E200)
#define NVIC_ICPR0 REG32(0xE000E280)
#define NVIC_IABR0 REG32(0xE000E300)
#define NVIC_IPR(n) (*(volatile uint8_t *)(0xE000E400 + (n)))
#define STIR REG32(0xE000EF00)

#define ICSR_PENDSTSET (1u << 26)
#define ICSR_PENDSTCLR (1u << 25)
#define ICSR_PENDSVSET (1u << 28)
#define SHCSR_USGFAULTENA (1u << 18)
#define SHCSR_BUSFAULTENA (1u << 17)
#define SHCSR_MEMFAULTENA (1u << 16)
#define CCR_UNALIGN_TRP (1u << 3)

/* One line "name value" on the semihosting console: hexadecimal, or decimal. */
void report(const char *name, uint32_t value);
void report_dec(const char *name, uint32_t value);
void say(const char *text);
/* Ends the program with `status` as its exit status, from Thread or Handler mode. */
void end_program(uint32_t status) __attribute__((noreturn));

/* The eight words the core pushes on exception entry. */
struct frame {
  uint32_t r0, r1, r2, r3, r12, lr, pc, xpsr;
};
/* In a handler written as a C function called from a naked wrapper (see HANDLER). */
typedef void (*frame_handler)(struct frame *frame, uint32_t exc_return);

/* Defines NAME_Handler that passes the stacked frame (from MSP or PSP, as EXC_RETURN says)
 * and EXC_RETURN to the C function FN (an external function: the wrapper calls it by name). */
#define HANDLER(NAME, FN)                                                         \
  void FN(struct frame *frame, uint32_t exc_return);                           \
  __attribute__((naked)) void NAME##_Handler(void) {                           \
    __asm volatile("mrs r0, msp\n tst lr, #4\n beq 1f\n mrs r0, psp\n"        \
                   "1: mov r1, lr\n push {r1, lr}\n bl " #FN "\n pop {r1, pc}\n"); \
  }

/* As HANDLER, but FN returns the EXC_RETURN the handler returns with. */
#define HANDLER_RETURNING(NAME, FN)                                               \
  uint32_t FN(struct frame *frame, uint32_t exc_return);                       \
  __attribute__((naked)) void NAME##_Handler(void) {                           \
    __asm volatile("mrs r0, msp\n tst lr, #4\n beq 1f\n mrs r0, psp\n"        \
                   "1: mov r1, lr\n push {r1, lr}\n bl " #FN "\n pop {r1, r2}\n" \
                   "bx r0\n");                                                 \
  }

static inline uint32_t get_control(void) {
  uint32_t v;
  __asm volatile("mrs %0, control" : "=r"(v));
  return v;
}
static inline void set_control(uint32_t v) {
  __asm volatile("msr control, %0\n isb" ::"r"(v) : "memory");
}
static inline uint32_t get_ipsr(void) {
  uint32_t v;
  __asm volatile("mrs %0, ipsr" : "=r"(v));
  return v;
}
static inline uint32_t get_msp(void) {
  uint32_t v;
  __asm volatile("mrs %0, msp" : "=r"(v));
  return v;
}
static inline uint32_t get_psp(void) {
  uint32_t v;
  __asm volatile("mrs %0, psp" : "=r"(v));
  return v;
}
static inline void set_psp(uint32_t v) {
  __asm volatile("msr psp, %0" ::"r"(v));
}

#endif
