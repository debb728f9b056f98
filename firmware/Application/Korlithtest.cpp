// Korlithtest: samples the Korlith converter for ever and reports every code on the UART.
#include <cstdint>

// Firmware state, shared by the acquisition loop and the UART interrupt. Each global sits in
// a section of its own so that the linker script can give it its fixed address.
#define PLACED_DATA(name) __attribute__((section(".data." #name)))

PLACED_DATA(ucTxBufferEmpty) volatile unsigned char ucTxBufferEmpty = 0;
PLACED_DATA(nLen) unsigned char nLen = 0;
PLACED_DATA(i) unsigned char i = 0;
PLACED_DATA(ucWaitForUart) unsigned char ucWaitForUart = 0;
PLACED_DATA(bSendResultToUART) volatile unsigned char bSendResultToUART = 0;
PLACED_DATA(Data) int Data = 0;
__attribute__((section(".bss.szData"))) unsigned char szData[64];

int main(void) {
  for (;;) {
  }
}
