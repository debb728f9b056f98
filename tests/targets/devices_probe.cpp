// A small program that drives the board's device models through the bus as firmware does:
// it reads one conversion from the Korlith over SPI0, sends "OK\r\n" on the UART at 9600 baud
// and then idles without ever configuring the watchdog, which therefore resets the chip.
// The host test reads its variables by name.
#include <cstdint>

#include "Velmor.h"

extern "C" {
// Volatile: the host reads them while the program idles. boot_count is not cleared at start,
// so it counts the boots since the program was loaded.
volatile std::uint32_t boot_count;
volatile std::uint8_t adc_bytes[3];
volatile std::uint32_t adc_code;
volatile std::uint32_t done;

void Reset_Handler();
void Fault_Handler();
}

__attribute__((section(".vectors"), used)) const std::uintptr_t vectors[16] = {
    0x20001000u,
    reinterpret_cast<std::uintptr_t>(&Reset_Handler),
    reinterpret_cast<std::uintptr_t>(&Fault_Handler),
    reinterpret_cast<std::uintptr_t>(&Fault_Handler),
};

extern "C" void Fault_Handler() {
  for (;;) {
  }
}

namespace {

std::uint8_t spi0_transfer(std::uint8_t out) {
  pQEL_SPI0->SPICON = pQEL_SPI0->SPICON | SPICON_RFLUSH_EN;
  pQEL_SPI0->SPICON = pQEL_SPI0->SPICON & ~SPICON_RFLUSH_EN;
  pQEL_SPI0->SPITX = out;
  while (pQEL_SPI0->SPISTA & SPISTA_TX) {
  }
  while (!(pQEL_SPI0->SPISTA & SPISTA_RXFSTA_ONEBYTE)) {
  }
  return pQEL_SPI0->SPIRX;
}

void uart_send(char c) {
  while (!(pQEL_UART->COMLSR & COMLSR_THRE)) {
  }
  pQEL_UART->COMTX = static_cast<std::uint8_t>(c);
}

}  // namespace

extern "C" void Reset_Handler() {
  boot_count = boot_count + 1;
  done = 0;
  pQEL_CLKCTL->CLKDIS = 0x0074;  // SPI0, SPI1 and UART clocks on

  // The converter's lines, as on the board: P1.2 (SDI) and P1.3 (CNV) high, SPI0 on P1.4-P1.7.
  pQEL_GP1->GPOEN = 0x0C;
  pQEL_GP1->GPSET = 0x0C;
  pQEL_GP1->GPCON = 0xAA00;
  pQEL_SPI0->SPIDIV = 0x0007;
  pQEL_SPI0->SPICON = 0x0847;

  // UART on P0.1 and P0.2, 9600 8N1 from the 16 MHz clock.
  pQEL_GP0->GPCON = 0x003C;
  pQEL_UART->COMDIV = 0x0034;
  pQEL_UART->COMFBR = 0x8803;
  pQEL_UART->COMLCR = 0x03;

  // One conversion: a CNV pulse long enough for the conversion, then 24 clocks.
  pQEL_GP1->GPCLR = 0x08;
  pQEL_GP1->GPSET = 0x08;
  for (volatile int i = 0; i < 8;) {
    i = i + 1;
  }
  pQEL_GP1->GPCLR = 0x08;
  for (auto& b : adc_bytes) b = spi0_transfer(0x00);
  pQEL_GP1->GPSET = 0x08;
  adc_code = ((adc_bytes[0] << 16 | adc_bytes[1] << 8 | adc_bytes[2]) >> 6) & 0x3FFFF;

  for (char c : "OK\r\n") {
    if (c) uart_send(c);
  }
  done = 1;
  for (;;) {
  }
}
