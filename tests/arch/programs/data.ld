/* Shared by flash.ld and sram.ld: no initialised data (nothing copies it), only .bss, then
 * the stacks. */
  __code_words = SIZEOF(.text) / 4;
  .bss (NOLOAD) : ALIGN(8)
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(8);
    __exit_block = .;
    . += 8;
    __bss_end = .;
  } > RAM
  __bss_words = (__bss_end - __bss_start) / 4;
  ASSERT(__bss_end + 2048 <= __stack_top, "no room for the stacks")
  .data : { *(.data .data.*) } > RAM
  ASSERT(SIZEOF(.data) == 0, "initialised data is not copied: make it const or zero")
  /DISCARD/ : { *(.ARM.exidx*) }
