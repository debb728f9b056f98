/* A small program that exercises the emulated core: handlers that record what the core
 * pushed, wait loops, IT blocks, bus accesses of every width and faults. The host tests
 * call its functions by name and raise interrupts from a test device mapped at 0x40001000
 * (register ACK at offset 4: writing bit n lowers interrupt line n). */
  .syntax unified
  .cpu cortex-m3
  .thumb

  .equ PROBE_ACK, 0x40001004
  .equ PROBE_STATUS, 0x40001010
  .equ NVIC_ISER, 0xE000E100
  .equ NVIC_IPR, 0xE000E400
  .equ INITIAL_SP, 0x20001000

/* ---- vector table: 16 system words and 40 device interrupts ---- */
  .section .vectors, "a"
  .global __Vectors
__Vectors:
  .word INITIAL_SP
  .word Reset_Handler
  .word NMI_Handler
  .word HardFault_Handler
  .word MemManage_Handler
  .word BusFault_Handler
  .word UsageFault_Handler
  .word 0, 0, 0, 0                   /* 7-10: reserved */
  .word SVC_Handler
  .word 0, 0                         /* 12-13 */
  .word PendSV_Handler
  .word SysTick_Handler
  .word Probe_IRQ0_Handler
  .word Probe_IRQ1_Handler
  .word Probe_IRQ2_Handler
  .word 0                            /* IRQ 3 has no vector */
  .rept 36
  .word Default_Handler              /* IRQ 4-39 */
  .endr

/* ---- what the handlers record ---- */
  .bss
  .align 3
  .global irq_count, handler_sp, handler_lr, handler_ipsr, frame_copy, order_log, order_index
  .global flag, wait_sp, boot_marker
irq_count:    .space 12     /* one word per probe interrupt */
handler_sp:   .space 12     /* SP at entry of each probe handler */
handler_lr:   .space 12     /* EXC_RETURN each handler was entered with */
handler_ipsr: .space 12
frame_copy:   .space 32     /* the 8 words IRQ 0 found on its stack */
order_log:    .space 8      /* probe interrupt numbers in the order they ran */
order_index:  .space 4
flag:         .space 4
wait_sp:      .space 4
boot_marker:  .space 4

  .text
/* ---- reset: mark the boot, then idle in thread mode ---- */
  .global Reset_Handler
  .type Reset_Handler, %function
Reset_Handler:
  ldr r0, =boot_marker
  ldr r1, =0xB007
  str r1, [r0]
reset_idle:
  b reset_idle
  .size Reset_Handler, . - Reset_Handler

/* Handler n: records SP, LR, IPSR and order, counts, sets flag, acknowledges line n. */
  .macro probe_handler n
  .global Probe_IRQ\n\()_Handler
  .type Probe_IRQ\n\()_Handler, %function
Probe_IRQ\n\()_Handler:
  ldr r1, =handler_sp + 4 * \n
  mov r0, sp
  str r0, [r1]
  ldr r1, =handler_lr + 4 * \n
  str lr, [r1]
  mrs r2, ipsr
  ldr r1, =handler_ipsr + 4 * \n
  str r2, [r1]
  .if \n == 0
  ldr r1, =frame_copy
  movs r2, #8
1:
  ldr r3, [r0], #4
  str r3, [r1], #4
  subs r2, #1
  bne 1b
  .endif
  ldr r1, =order_index
  ldr r2, [r1]
  ldr r3, =order_log
  movs r0, #\n
  strb r0, [r3, r2]
  adds r2, #1
  str r2, [r1]
  ldr r1, =irq_count + 4 * \n
  ldr r2, [r1]
  adds r2, #1
  str r2, [r1]
  ldr r1, =flag
  movs r2, #1
  str r2, [r1]
  ldr r1, =PROBE_ACK
  movs r2, #(1 << \n)
  str r2, [r1]
  bx lr
  .size Probe_IRQ\n\()_Handler, . - Probe_IRQ\n\()_Handler
  .endm

  probe_handler 0
  probe_handler 1
  probe_handler 2

/* ---- default handlers: endless loops ---- */
  .macro own_loop name
  .weak \name
  .type \name, %function
\name:
  b \name
  .size \name, . - \name
  .endm
  own_loop NMI_Handler
  own_loop HardFault_Handler
  own_loop MemManage_Handler
  own_loop BusFault_Handler
  own_loop UsageFault_Handler
  own_loop SVC_Handler
  own_loop PendSV_Handler
  own_loop SysTick_Handler
  own_loop Default_Handler

/* ---- functions the tests call ---- */
  .macro function name
  .global \name
  .type \name, %function
\name:
  .endm

/* NVIC_EnableIRQ: one write of the interrupt's bit to its ISER word. */
function enable_irq
  lsrs r1, r0, #5
  ldr r2, =NVIC_ISER
  and r0, r0, #31
  movs r3, #1
  lsls r3, r3, r0
  str r3, [r2, r1, lsl #2]
  bx lr

/* NVIC_SetPriority for a device interrupt: r0 = IRQ, r1 = priority byte. */
function set_priority
  ldr r2, =NVIC_IPR
  strb r1, [r2, r0]
  bx lr

/* Waits until a handler sets flag; returns the count of IRQ 0. Known values in r2, r3, r12
 * let the test recognise the frame. */
function wait_for_flag
  ldr r0, =wait_sp
  mov r1, sp
  str r1, [r0]
  ldr r0, =flag
  movs r1, #0
  str r1, [r0]
  ldr r2, =0x22222222
  ldr r3, =0x33333333
  ldr r12, =0xCCCCCCCC
wait_loop:
  ldrb r1, [r0]
  cmp r1, #0
  beq wait_loop
  ldr r0, =irq_count
  ldr r0, [r0]
  bx lr

/* The same wait with the stack 8-byte aligned and with it 4 bytes off. */
function wait_aligned
  push {r4, lr}
  bl wait_for_flag
  pop {r4, pc}

function wait_misaligned
  push {r4, lr}
  sub sp, #4
  bl wait_for_flag
  add sp, #4
  pop {r4, pc}

/* The same wait on the process stack (PSP at 0x20000C00), back on the main stack after. */
function wait_on_psp
  push {r4, lr}
  ldr r1, =0x20000C00
  msr psp, r1
  mrs r4, control
  movs r1, #2
  msr control, r1
  isb
  bl wait_for_flag
  msr control, r4
  isb
  pop {r4, pc}

/* IT blocks of several shapes; the result packs what each conditional step did. Run with
 * r0 = 0 and r0 = 1. */
function it_sequence
  push {r4, r5, lr}
  movs r1, #0
  movs r2, #0
  movs r3, #0
  movs r4, #0
  movs r5, #0
  cmp r0, #1
  itete eq
  addeq r1, r1, #1
  addne r2, r2, #1
  addeq r3, r3, #4
  addne r3, r3, #8
  cmp r0, #0
  itt eq
  addeq r4, r4, #3
  addeq r5, r5, #5
  cmp r0, #0
  ite ne
  addne r4, r4, #0x10
  addeq r5, r5, #0x20
  orr r0, r1, r2, lsl #4
  orr r0, r0, r3, lsl #8
  orr r0, r0, r4, lsl #16
  orr r0, r0, r5, lsl #24
  pop {r4, r5, pc}

/* Loads from an address where nothing is mapped. */
function load_unmapped
  ldr r0, =0x50000000
  ldr r0, [r0]
  bx lr

function undefined_instruction
  udf #0
  bx lr

/* Branches to r0 (bit 0 clear: into ARM state, which the core does not have). */
function branch_to
  bx r0

/* Bus accesses of each width: r0 = address, r1 = value. */
function read32
  ldr r0, [r0]
  bx lr
function read16
  ldrh r0, [r0]
  bx lr
function read8
  ldrb r0, [r0]
  bx lr
function write32
  str r1, [r0]
  bx lr
function write16
  strh r1, [r0]
  bx lr
function write8
  strb r1, [r0]
  bx lr

/* Pends IRQ 0 with interrupts masked, unmasks them in one of three ways, then runs on:
 * the interrupt belongs right after the unmasking instruction (label ..._unmasked). */
  .macro unmask_test name, how
function \name
  push {r4, lr}
  cpsid i
  ldr r1, =0xE000E200          /* ISPR[0] */
  movs r2, #1
  str r2, [r1]
  \how
  .global \name\()_unmasked
\name\()_unmasked:
  nop
  nop
  nop
  pop {r4, pc}
  .endm

  unmask_test unmask_cpsie, "cpsie i"
  unmask_test unmask_primask, "movs r3, #0; msr primask, r3"
  /* BASEPRI 0x40 holds IRQ 0 (priority 0x40) off even once PRIMASK is clear. */
  unmask_test unmask_basepri, "movs r3, #0x40; msr basepri, r3; cpsie i; movs r3, #0; msr basepri, r3"

/* r0 / r1, unsigned and signed. */
function divide_unsigned
  udiv r0, r0, r1
  bx lr

function divide_signed
  sdiv r0, r0, r1
  bx lr

/* A compute loop of r0 iterations; returns a checksum. */
function compute
  movs r1, #0
  movs r2, #7
compute_loop:
  eor r1, r1, r2
  add r1, r1, r1, lsl #3
  adds r2, r2, #3
  subs r0, r0, #1
  bne compute_loop
  mov r0, r1
  bx lr

/* Polls the probe's STATUS register until bit 0 is set. */
function poll_status
  ldr r1, =PROBE_STATUS
poll_loop:
  ldrh r2, [r1]
  lsls r2, r2, #31
  beq poll_loop
  bx lr

/* Serves interrupts for ever: waits on the flag, counts rounds in r4. */
function serve_forever
  movs r4, #0
serve_loop:
  bl wait_for_flag
  adds r4, r4, #1
  b serve_loop

  .pool
