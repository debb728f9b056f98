/* Semihosting output and the handler of exceptions a program does not expect. */
#include "arch.h"

static uint32_t semihost(uint32_t op, const void *arg) {
  register uint32_t r0 __asm("r0") = op;
  register const void *r1 __asm("r1") = arg;
  __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

void say(const char *text) {
  semihost(0x04, text); /* SYS_WRITE0 */
}

static void line(const char *name, uint32_t value, int hex) {
  char text[64];
  unsigned n = 0;
  while (*name && n < 40) text[n++] = *name++;
  text[n++] = ' ';
  if (hex) {
    text[n++] = '0';
    text[n++] = 'x';
    for (int shift = 28; shift >= 0; shift -= 4) text[n++] = "0123456789abcdef"[(value >> shift) & 0xF];
  } else {
    char digits[10];
    unsigned k = 0;
    do {
      digits[k++] = (char)('0' + value % 10);
      value /= 10;
    } while (value);
    while (k) text[n++] = digits[--k];
  }
  text[n++] = '\n';
  text[n] = 0;
  say(text);
}

void report(const char *name, uint32_t value) { line(name, value, 1); }
void report_dec(const char *name, uint32_t value) { line(name, value, 0); }

void end_program(uint32_t status) {
  static uint32_t block[2];
  block[0] = 0x20026; /* ADP_Stopped_ApplicationExit */
  block[1] = status;
  semihost(0x20, block); /* SYS_EXIT_EXTENDED */
  for (;;) {
  }
}

/* An exception the program has no handler for: name it and end with status 1. */
void Unexpected_Handler(void) {
  report_dec("unexpected exception", get_ipsr());
  end_program(1);
}

/* Every handler a program does not define is Unexpected_Handler. */
#define DEFAULT(name) void name(void) __attribute__((weak, alias("Unexpected_Handler")));
DEFAULT(NMI_Handler)
DEFAULT(HardFault_Handler)
DEFAULT(MemManage_Handler)
DEFAULT(BusFault_Handler)
DEFAULT(UsageFault_Handler)
DEFAULT(SVC_Handler)
DEFAULT(DebugMon_Handler)
DEFAULT(PendSV_Handler)
DEFAULT(SysTick_Handler)
#define IRQS(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) \
  X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31)
#define DEFAULT_IRQ(n) DEFAULT(IRQ##n##_Handler)
IRQS(DEFAULT_IRQ)
