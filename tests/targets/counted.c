/* A program whose counts are known by construction, for the coverage and profile tests: a
 * loop of ROUNDS rounds, a function called on every fourth round, an IT block whose condition
 * passes on the rounds above 5, and a wait loop that SysTick's interrupt ends. Built at -O0,
 * so that each line is its own code. The tests find the lines by their [tags]. */
#define ROUNDS 10
#define SYSTICK_RELOAD 100000

#define SYST_CSR (*(volatile unsigned*)0xE000E010)
#define SYST_RVR (*(volatile unsigned*)0xE000E014)
#define SYST_CVR (*(volatile unsigned*)0xE000E018)

volatile unsigned sink;
volatile unsigned ticked;

__attribute__((noinline)) unsigned square(unsigned x) { /* [square-entry] */
  return x * x; /* [square] */
}

/* x, or 5 where x is larger. */
__attribute__((naked, noinline)) unsigned clamp5(__attribute__((unused)) unsigned x) {
  __asm__("cmp r0, #5\n\tit hi\n\tmovhi r0, #5\n\tbx lr"); /* [clamp] */
}

void SysTick_Handler(void) { /* [tick-entry] */
  ticked = 1; /* [tick] */
  SYST_CSR = 0;
}

static void exit_program(void) {
  register unsigned reason __asm__("r0") = 0x18;  /* SYS_EXIT */
  register unsigned code __asm__("r1") = 0x20026; /* the application ended */
  __asm__ volatile("bkpt 0xab" : : "r"(reason), "r"(code));
}

void Reset_Handler(void) {
  unsigned total = 0;
  for (unsigned i = 0; i < ROUNDS; i++) { /* [loop] */
    total += clamp5(i);                   /* [body] */
    if (i % 4 == 0) {                     /* [every-fourth] */
      total += square(i);                 /* [call] */
    }
  }
  sink = total;
  SYST_RVR = SYSTICK_RELOAD - 1;
  SYST_CVR = 0;
  SYST_CSR = 7; /* on, interrupting, the core clock */
  while (!ticked) { /* [wait] */
  }
  exit_program();
}

extern unsigned __stack_top;
__attribute__((section(".vectors"), used)) void* const vectors[16] = {
    [0] = &__stack_top, [1] = Reset_Handler, [15] = SysTick_Handler};
