/* Start-up of a test program on newlib's rdimon on the Velmor board (with velmor-rdimon.ld):
 * the vector table, and a reset handler that copies .data from flash to SRAM, as the chip loads
 * nothing into SRAM, then enters newlib's crt0, which clears .bss, asks SYS_HEAPINFO and
 * SYS_GET_CMDLINE, runs the constructors, calls main and exits with its status.
 * No other handler is set: a fault locks the core up, and velmor-sim ends the run with
 * status 3 and the fault's cause. */
  .syntax unified
  .cpu cortex-m3
  .thumb

  .section .vectors, "a"
  .global __vectors
__vectors:
  .word __StackTop
  .word Reset_Handler
  .fill 14 + 40, 4, 0  /* the other 14 system exceptions and the 40 device interrupts */

  .text
  .global Reset_Handler
  .type Reset_Handler, %function
Reset_Handler:
  ldr r0, =__data_load__
  ldr r1, =__data_start__
  ldr r2, =__data_end__
1:
  cmp r1, r2
  bhs 2f
  ldr r3, [r0], #4
  str r3, [r1], #4
  b 1b
2:
  b _start
  .size Reset_Handler, . - Reset_Handler
  .ltorg
