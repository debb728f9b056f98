/* Linker script for test programs on newlib's rdimon (full or nano) on the Velmor board:
 * 128K flash at 0, 8K SRAM at 0x20000000. Use it with velmor-rdimon-start.S, which copies
 * .data to SRAM and enters newlib's crt0 (_start).
 *
 * SRAM holds .data, .bss, then the heap up to __StackLimit, then the stack (2K, or
 * -Wl,--defsym=__stack_size=N) up to its end. SYS_HEAPINFO gives crt0 the same layout from these
 * symbols (end, __StackLimit and the initial SP of the vector table). */
MEMORY
{
  FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 128K
  RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 8K
}
ENTRY(Reset_Handler)
__stack_reserve = DEFINED(__stack_size) ? __stack_size : 2K;

SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.text .text.*)
    KEEP(*(.init))
    KEEP(*(.fini))
    *(.rodata .rodata.*)
    . = ALIGN(4);
    PROVIDE_HIDDEN(__preinit_array_start = .);
    KEEP(*(.preinit_array))
    PROVIDE_HIDDEN(__preinit_array_end = .);
    PROVIDE_HIDDEN(__init_array_start = .);
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    PROVIDE_HIDDEN(__init_array_end = .);
    PROVIDE_HIDDEN(__fini_array_start = .);
    KEEP(*(SORT(.fini_array.*)))
    KEEP(*(.fini_array))
    PROVIDE_HIDDEN(__fini_array_end = .);
    KEEP(*(.eh_frame))
  } > FLASH
  /* C++ exceptions unwind through these tables. */
  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > FLASH
  .ARM.exidx :
  {
    __exidx_start = .;
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    __exidx_end = .;
  } > FLASH

  .data : ALIGN(4)
  {
    __data_start__ = .;
    *(.data .data.*)
    . = ALIGN(4);
    __data_end__ = .;
  } > RAM AT > FLASH
  __data_load__ = LOADADDR(.data);

  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start__ = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(8);
    __bss_end__ = .;
  } > RAM

  /* The heap starts at the end of the data (newlib's sbrk starts at `end`). */
  end = .;
  __end__ = .;
  __StackTop = ORIGIN(RAM) + LENGTH(RAM);
  __stack = __StackTop;
  __StackLimit = __StackTop - __stack_reserve;
  __HeapLimit = __StackLimit;
  ASSERT(end <= __StackLimit, "the data do not leave room for the stack in 8K of SRAM")
}
