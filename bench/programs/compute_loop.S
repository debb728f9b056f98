/* The compute loop both emulators run for the speed comparison: LOOPS passes of five
   instructions, then a semihosting exit, so QEMU's -semihosting and velmor-sim's --semihosting
   end the run when it is done. The same image runs on both. */
        .syntax unified
        .cpu cortex-m3
        .thumb

        .section .vectors, "a"
        .word   0x20001000              /* initial stack pointer */
        .word   Reset_Handler
        .rept   14
        .word   Fault_Handler
        .endr

        .text
        .thumb_func
        .global Reset_Handler
Reset_Handler:
        ldr     r0, =LOOPS
        movs    r1, #0
        movs    r2, #7
loop:
        eor     r1, r1, r2
        add     r1, r1, r1, lsl #3
        adds    r2, r2, #3
        subs    r0, r0, #1
        bne     loop
        movs    r0, #0x18               /* SYS_EXIT */
        ldr     r1, =0x20026            /* ADP_Stopped_ApplicationExit */
        bkpt    0xab
        b       .

        .thumb_func
Fault_Handler:
        movs    r0, #0x18
        ldr     r1, =0x20023            /* ADP_Stopped_RunTimeErrorUnknown: exit status 1 */
        bkpt    0xab
        b       .
        .pool
