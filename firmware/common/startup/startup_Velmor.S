/* Start-up of the Velmor: the vector table at address 0, the reset handler, the run-time
 * initialisation that brings RAM into its initial state, and the default handlers.
 *
 * Every handler here is weak, so a function of the same name elsewhere takes its slot.
 * The application defines only UART_Int_Handler. */

        .syntax unified
        .cpu    cortex-m3
        .thumb

/* ---- Vector table: 56 words, word 0 the initial stack pointer, word n exception n. ---- */

        .section .vectors, "a", %progbits
        .align  2
        .globl  __Vectors
        .globl  __Vectors_End
        .globl  __Vectors_Size
        .type   __Vectors, %object
__Vectors:
        .word   __initial_sp                /*  0: top of the stack, 0x20000450 */
        .word   Reset_Handler               /*  1 */
        .word   NMI_Handler                 /*  2 */
        .word   HardFault_Handler           /*  3 */
        .word   MemManage_Handler           /*  4 */
        .word   BusFault_Handler            /*  5 */
        .word   UsageFault_Handler          /*  6 */
        .word   0                           /*  7: reserved */
        .word   0                           /*  8: reserved */
        .word   0                           /*  9: reserved */
        .word   0                           /* 10: reserved */
        .word   SVC_Handler                 /* 11 */
        .word   DebugMon_Handler            /* 12 */
        .word   0                           /* 13: reserved */
        .word   PendSV_Handler              /* 14 */
        .word   SysTick_Handler             /* 15 */
        .word   WakeUp_Int_Handler          /* 16: IRQ 0 */
        .word   Ext_Int0_Handler            /* 17: IRQ 1 */
        .word   Ext_Int1_Handler            /* 18: IRQ 2 */
        .word   Ext_Int2_Handler            /* 19: IRQ 3 */
        .word   Ext_Int3_Handler            /* 20: IRQ 4 */
        .word   Ext_Int4_Handler            /* 21: IRQ 5 */
        .word   Ext_Int5_Handler            /* 22: IRQ 6 */
        .word   Ext_Int6_Handler            /* 23: IRQ 7 */
        .word   Ext_Int7_Handler            /* 24: IRQ 8 */
        .word   WDog_Tmr_Int_Handler        /* 25: IRQ 9 */
        .word   0                           /* 26: IRQ 10, not connected */
        .word   GP_Tmr0_Int_Handler         /* 27: IRQ 11 */
        .word   GP_Tmr1_Int_Handler         /* 28: IRQ 12 */
        .word   ADC0_Int_Handler            /* 29: IRQ 13 */
        .word   ADC1_Int_Handler            /* 30: IRQ 14 */
        .word   SINC2_Int_Handler           /* 31: IRQ 15 */
        .word   Flsh_Int_Handler            /* 32: IRQ 16 */
        .word   UART_Int_Handler            /* 33: IRQ 17 */
        .word   SPI0_Int_Handler            /* 34: IRQ 18 */
        .word   SPI1_Int_Handler            /* 35: IRQ 19 */
        .word   I2C0_Slave_Int_Handler      /* 36: IRQ 20 */
        .word   I2C0_Master_Int_Handler     /* 37: IRQ 21 */
        .word   DMA_Err_Int_Handler         /* 38: IRQ 22 */
        .word   DMA_SPI1_TX_Int_Handler     /* 39: IRQ 23 */
        .word   DMA_SPI1_RX_Int_Handler     /* 40: IRQ 24 */
        .word   DMA_UART_TX_Int_Handler     /* 41: IRQ 25 */
        .word   DMA_UART_RX_Int_Handler     /* 42: IRQ 26 */
        .word   DMA_I2C0_STX_Int_Handler    /* 43: IRQ 27 */
        .word   DMA_I2C0_SRX_Int_Handler    /* 44: IRQ 28 */
        .word   DMA_I2C0_MTX_Int_Handler    /* 45: IRQ 29 */
        .word   DMA_I2C0_MRX_Int_Handler    /* 46: IRQ 30 */
        .word   DMA_DAC_Out_Int_Handler     /* 47: IRQ 31 */
        .word   DMA_ADC0_Int_Handler        /* 48: IRQ 32 */
        .word   DMA_ADC1_Int_Handler        /* 49: IRQ 33 */
        .word   DMA_SINC2_Int_Handler       /* 50: IRQ 34 */
        .word   PWMTRIP_Int_Handler         /* 51: IRQ 35 */
        .word   PWM0_Int_Handler            /* 52: IRQ 36 */
        .word   PWM1_Int_Handler            /* 53: IRQ 37 */
        .word   PWM2_Int_Handler            /* 54: IRQ 38 */
        .word   0                           /* 55: IRQ 39, not connected */
__Vectors_End:
        .size   __Vectors, . - __Vectors
        .equ    __Vectors_Size, __Vectors_End - __Vectors

/* ---- Reset ---- */

/* The core has loaded SP from word 0; the handler only hands over to the run-time
 * initialisation. No clock, watchdog or other peripheral is touched before main. */
        .section .text.Reset_Handler, "ax", %progbits
        .align  1
        .weak   Reset_Handler
        .type   Reset_Handler, %function
        .thumb_func
Reset_Handler:
        b       _start
        .size   Reset_Handler, . - Reset_Handler

/* Run-time initialisation. Uses registers only: it clears the stack it would otherwise
 * be standing on.
 *   1. SP = __initial_sp
 *   2. copy the initial values of .data from flash (a word at a time)
 *   3. zero everything from the end of .data up to the top of the stack: .bss, the gap
 *      before the stack and the stack itself (a word at a time)
 *   4. enter main, which never returns */
        .section .text._start, "ax", %progbits
        .align  1
        .globl  _start
        .type   _start, %function
        .thumb_func
_start:
        ldr     r0, =__initial_sp
        mov     sp, r0

        ldr     r0, =__data_start__
        ldr     r1, =__data_end__
        ldr     r2, =__data_load__
1:      cmp     r0, r1
        bhs     2f
        ldr     r3, [r2], #4
        str     r3, [r0], #4
        b       1b

2:      ldr     r0, =__bss_start__
        ldr     r1, =__initial_sp
        movs    r2, #0
3:      cmp     r0, r1
        bhs     4f
        str     r2, [r0], #4
        b       3b

4:      bl      main
        /* main never returns; if it did, stop here rather than run off into flash. */
5:      b       5b
        .size   _start, . - _start
        .ltorg

/* ---- Default handlers ---- */

/* Each system exception has an endless loop of its own, so a debugger that stops the
 * firmware shows by the PC alone which exception it ended in. */
        .macro  own_loop_handler name
        .section .text.\name, "ax", %progbits
        .align  1
        .weak   \name
        .type   \name, %function
        .thumb_func
\name:
1:      b       1b
        .size   \name, . - \name
        .endm

        own_loop_handler NMI_Handler
        own_loop_handler HardFault_Handler
        own_loop_handler MemManage_Handler
        own_loop_handler BusFault_Handler
        own_loop_handler UsageFault_Handler
        own_loop_handler SVC_Handler
        own_loop_handler DebugMon_Handler
        own_loop_handler PendSV_Handler
        own_loop_handler SysTick_Handler

/* One shared endless loop for every device interrupt; none but the UART's is enabled. */
        .section .text.Default_Handler, "ax", %progbits
        .align  1
        .weak   Default_Handler
        .type   Default_Handler, %function
        .thumb_func
Default_Handler:
1:      b       1b
        .size   Default_Handler, . - Default_Handler

        .macro  default_handler name
        .weak   \name
        .thumb_set \name, Default_Handler
        .endm

        default_handler WakeUp_Int_Handler
        default_handler Ext_Int0_Handler
        default_handler Ext_Int1_Handler
        default_handler Ext_Int2_Handler
        default_handler Ext_Int3_Handler
        default_handler Ext_Int4_Handler
        default_handler Ext_Int5_Handler
        default_handler Ext_Int6_Handler
        default_handler Ext_Int7_Handler
        default_handler WDog_Tmr_Int_Handler
        default_handler GP_Tmr0_Int_Handler
        default_handler GP_Tmr1_Int_Handler
        default_handler ADC0_Int_Handler
        default_handler ADC1_Int_Handler
        default_handler SINC2_Int_Handler
        default_handler Flsh_Int_Handler
        default_handler UART_Int_Handler
        default_handler SPI0_Int_Handler
        default_handler SPI1_Int_Handler
        default_handler I2C0_Slave_Int_Handler
        default_handler I2C0_Master_Int_Handler
        default_handler DMA_Err_Int_Handler
        default_handler DMA_SPI1_TX_Int_Handler
        default_handler DMA_SPI1_RX_Int_Handler
        default_handler DMA_UART_TX_Int_Handler
        default_handler DMA_UART_RX_Int_Handler
        default_handler DMA_I2C0_STX_Int_Handler
        default_handler DMA_I2C0_SRX_Int_Handler
        default_handler DMA_I2C0_MTX_Int_Handler
        default_handler DMA_I2C0_MRX_Int_Handler
        default_handler DMA_DAC_Out_Int_Handler
        default_handler DMA_ADC0_Int_Handler
        default_handler DMA_ADC1_Int_Handler
        default_handler DMA_SINC2_Int_Handler
        default_handler PWMTRIP_Int_Handler
        default_handler PWM0_Int_Handler
        default_handler PWM1_Int_Handler
        default_handler PWM2_Int_Handler
