/* Start-up of the architecture test programs: the vector table, and a reset handler that
 * copies the code to where it runs, clears .bss, calls main and ends the program through
 * semihosting with main's result as the exit status. The flash build copies the code to a
 * scratch area in SRAM that it never runs, so that both builds execute the same instructions. */
  .syntax unified
  .cpu cortex-m3
  .thumb

  .section .vectors, "a"
  .global vector_table
vector_table:
  .word __stack_top
  .word Reset_Handler
  .word NMI_Handler
  .word HardFault_Handler
  .word MemManage_Handler
  .word BusFault_Handler
  .word UsageFault_Handler
  .word 0, 0, 0, 0
  .word SVC_Handler
  .word DebugMon_Handler
  .word 0
  .word PendSV_Handler
  .word SysTick_Handler
  .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
  .word IRQ\n\()_Handler
  .endr
  .rept 8
  .word Unexpected_Handler
  .endr

  .section .boot, "ax"
  .global Reset_Handler
  .type Reset_Handler, %function
Reset_Handler:
  ldr r0, =__code_load
  ldr r1, =__code_copy
  ldr r2, =__code_words
1:
  cbz r2, 2f
  ldr r3, [r0], #4
  str r3, [r1], #4
  subs r2, #1
  b 1b
2:
  ldr r0, =__bss_start
  ldr r2, =__bss_words
  movs r3, #0
3:
  cbz r2, 4f
  str r3, [r0], #4
  subs r2, #1
  b 3b
4:
  ldr r0, =main
  blx r0
  /* SYS_EXIT_EXTENDED { ADP_Stopped_ApplicationExit, status } */
  ldr r1, =__exit_block
  ldr r2, =0x20026
  str r2, [r1]
  str r0, [r1, #4]
  movs r0, #0x20
  bkpt 0xab
5:
  b 5b
  .size Reset_Handler, . - Reset_Handler
  .ltorg
