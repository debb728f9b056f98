/* Architecture test program running from flash. */
INCLUDE memory.ld
SECTIONS
{
  .vectors : { KEEP(*(.vectors)) KEEP(*(.boot)) *(.boot.*) } > FLASH
  .text : ALIGN(4) { *(.text .text.*) *(.rodata .rodata.*) . = ALIGN(4); } > FLASH
  __code_load = ADDR(.text);
  .copy (NOLOAD) : ALIGN(4) { __code_copy = .; . += SIZEOF(.text); } > RAM
  INCLUDE data.ld
}
