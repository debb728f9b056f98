/* Bit-band aliases: a word of the alias region is one bit of its target. A read of COMRX's
 * alias reaches COMRX, not the write-only COMTX at the same address; SRAM bits change one at a
 * time. */
#include "arch.h"

#define BITBAND_PERIPHERAL(address, bit) \
  (*(volatile uint32_t *)(0x42000000 + ((address) - 0x40000000) * 32 + (bit) * 4))
#define BITBAND_SRAM(address, bit) \
  (*(volatile uint32_t *)(0x22000000 + ((address) - 0x20000000) * 32 + (bit) * 4))

volatile uint32_t word;

int main(void) {
  report_dec("COMRX bit 0 through its alias", BITBAND_PERIPHERAL(0x40005000, 0));
  report_dec("COMLSR THRE through its alias", BITBAND_PERIPHERAL(0x40005014, 5));
  word = 0x00F0;
  BITBAND_SRAM((uint32_t)&word, 0) = 1;
  BITBAND_SRAM((uint32_t)&word, 4) = 0;
  report("sram word after two bit writes", word);
  report_dec("sram bit 5 through its alias", BITBAND_SRAM((uint32_t)&word, 5));
  return 0;
}
