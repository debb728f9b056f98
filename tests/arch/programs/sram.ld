/* Architecture test program running from SRAM: the start-up copies the code there. */
INCLUDE memory.ld
SECTIONS
{
  .vectors : { KEEP(*(.vectors)) KEEP(*(.boot)) *(.boot.*) } > FLASH
  .text : ALIGN(4) { *(.text .text.*) *(.rodata .rodata.*) . = ALIGN(4); } > RAM AT > FLASH
  __code_load = LOADADDR(.text);
  __code_copy = ADDR(.text);
  INCLUDE data.ld
}
