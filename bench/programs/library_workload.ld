/* The Velmor's flash and SRAM for picolibc's own layout. The stack is 1 KiB (the workload needs
   about 520 bytes), leaving SRAM to the array being sorted. */
__flash = 0x00000000;
__flash_size = 128K;
__ram = 0x20000000;
__ram_size = 8K;
__stack_size = 1K;
INCLUDE picolibc.ld
