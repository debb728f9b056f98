/* Memory layout of the Velmor: 128 KiB flash at 0, 8 KiB SRAM at 0x20000000.
 *
 * RAM holds nothing but the firmware's globals and its one stack, at fixed addresses:
 *   0x20000000  ucTxBufferEmpty, nLen, i, ucWaitForUart, bSendResultToUART (1 byte each)
 *   0x20000008  Data (4 bytes)                      .data, initial values copied from flash
 *   0x2000000C  szData (64 bytes)                   .bss, cleared at reset
 *   0x2000004C  4-byte gap up to the 8-byte aligned stack
 *   0x20000050  STACK, 1024 bytes, down from __initial_sp = 0x20000450
 * The compiler does not keep the definition order of globals, so each global sits in a
 * section of its own and is placed here by name. The assertions at the end stop the link
 * when anything else (a library's data, a static constructor) would creep into RAM. */
MEMORY
{
  FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 128K
  RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 8K
}
ENTRY(Reset_Handler)

STACK_SIZE = 1024;

SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.text .text.*)
    *(.rodata .rodata.*)
  } > FLASH

  /* Unwind tables of library code; the firmware itself is built without exceptions. */
  .ARM.exidx :
  {
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
  } > FLASH

  /* Static constructors and destructors: the firmware has none (asserted below). */
  .init_array :
  {
    *(.preinit_array*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*)
  } > FLASH

  .data : ALIGN(4)
  {
    __data_start__ = .;
    KEEP(*(.data.ucTxBufferEmpty))
    KEEP(*(.data.nLen))
    KEEP(*(.data.i))
    KEEP(*(.data.ucWaitForUart))
    KEEP(*(.data.bSendResultToUART))
    . = ALIGN(4);
    KEEP(*(.data.Data))
    *(.data .data.*)
    . = ALIGN(4);
    __data_end__ = .;
  } > RAM AT > FLASH
  __data_load__ = LOADADDR(.data);

  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start__ = .;
    KEEP(*(.bss.szData))
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end__ = .;
  } > RAM

  .stack (NOLOAD) : ALIGN(8)
  {
    STACK = .;
    . += STACK_SIZE;
  } > RAM
  __initial_sp = .;

  /* Thread-local data would need a run-time set-up the firmware does not have. */
  .tdata : { *(.tdata .tdata.*) } > RAM AT > FLASH
  .tbss (NOLOAD) : { *(.tbss .tbss.*) } > RAM

  /* No heap: nothing may allocate. */
  /DISCARD/ : { *(.heap*) }
}

ASSERT(__Vectors == 0 && __Vectors_Size == 0xE0, "vector table must be 56 words at address 0")
ASSERT(SIZEOF(.init_array) == 0, "static constructors or destructors are not supported")
ASSERT(ucTxBufferEmpty == 0x20000000 && nLen == 0x20000001 && i == 0x20000002 &&
       ucWaitForUart == 0x20000003 && bSendResultToUART == 0x20000004 && Data == 0x20000008,
       "globals are not at their fixed RAM addresses")
ASSERT(SIZEOF(.data) == 12, "initialised data other than the application globals in RAM")
ASSERT(szData == 0x2000000C && SIZEOF(.bss) == 64, "zero-initialised data other than szData in RAM")
ASSERT(STACK == 0x20000050 && __initial_sp == 0x20000450, "stack is not at 0x20000050-0x2000044F")
ASSERT(SIZEOF(.tdata) == 0 && SIZEOF(.tbss) == 0, "thread-local data in RAM")
