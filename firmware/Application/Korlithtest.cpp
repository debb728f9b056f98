// Korlithtest: samples the Korlith converter for ever and reports every code on the UART as
// one line "ADC1 Data: %X \r\n", sent byte by byte under the UART's transmit-empty interrupt.
#include <charconv>
#include <cstdint>
#include <cstring>

#include "ClkLib.h"
#include "Korlith.h"
#include "UrtLib.h"
#include "Velmor.h"
#include "Velmordriver.h"
#include "WdtLib.h"

// Firmware state, shared by the acquisition loop and the UART interrupt. The RAM layout of
// these globals is fixed (addresses and order from 0x20000000): GCC does not keep definition
// order, so each global sits in a section of its own and Velmor.ld pins every one of them to
// its address, in order. A new global needs its own line there too.
#define PLACED_DATA(name) __attribute__((section(".data." #name)))

// Set by the interrupt when the UART reports its transmit buffer empty; polled by the loop.
PLACED_DATA(ucTxBufferEmpty) volatile unsigned char ucTxBufferEmpty = 0;
PLACED_DATA(nLen) unsigned char nLen = 0;  // length of the line in szData
PLACED_DATA(i) unsigned char i = 0;        // index of the byte being sent
// ucWaitForUart and bSendResultToUART are written and never read: the interrupt clears the
// first on every receive report, the loop clears the second before every report line. They
// are kept, with their stores, because the fixed layout gives each its own address and those
// stores are part of what the handler and the loop do; a debugger watching either address
// sees them.
PLACED_DATA(ucWaitForUart) unsigned char ucWaitForUart = 0;
PLACED_DATA(bSendResultToUART) volatile unsigned char bSendResultToUART = 0;
PLACED_DATA(Data) int Data = 0;  // the latest conversion code
__attribute__((section(".bss.szData"))) unsigned char szData[64];

void SendResultToUART(void);
void SendString(void);
extern "C" void UART_Int_Handler(void);

namespace {

constexpr char kLinePrefix[] = "ADC1 Data: ";
constexpr char kLineSuffix[] = " \r\n";
constexpr std::size_t kMaxHexDigits = 8;
static_assert(sizeof kLinePrefix - 1 + kMaxHexDigits + sizeof kLineSuffix <= sizeof szData);

// Writes "ADC1 Data: %X \r\n" for `value`, NUL-terminated: the digits of %X, upper-case
// hexadecimal without leading zeros.
void FormatReportLine(char* out, std::uint32_t value) {
  std::memcpy(out, kLinePrefix, sizeof kLinePrefix - 1);
  char* digits = out + sizeof kLinePrefix - 1;
  char* end = std::to_chars(digits, digits + kMaxHexDigits, value, 16).ptr;
  for (char* d = digits; d != end; ++d) {
    if (*d >= 'a' && *d <= 'f') *d = static_cast<char>(*d - 'a' + 'A');
  }
  std::memcpy(end, kLineSuffix, sizeof kLineSuffix);  // with its NUL
}

}  // namespace

int main(void) {
  // The watchdog keeps running with its interrupt selected instead of a reset; WDT_IRQn is
  // never enabled, so its time-out has no effect.
  WdtCfg(T3CON_PRE_DIV1, T3CON_IRQ_EN, T3CON_PD_DIS);
  ClkDis(CLKDIS_DISI2CCLK_EN | CLKDIS_DISPWMCLK_EN | CLKDIS_DIST0CLK_EN | CLKDIS_DIST1CLK_EN);
  // Field codes: core clock undivided from HFOSC, clock output UCLKCG, DIV2EN off.
  ClkCfg(0, 0, 0, 0);
  // Field codes: SPI divide by 1, I2C by 128, UART by 1, PWM by 128. UARTINIT derives the
  // baud-rate divisors from this, so it comes first.
  ClkSel(0, 7, 0, 7);
  KorlithINIT();
  UARTINIT();
  NVIC_EnableIRQ(UART_IRQn);  // only once the UART is configured

  for (;;) {
    Data = static_cast<int>(CSmode_3Wire());
    bSendResultToUART = 0;
    SendResultToUART();
  }
}

void SendResultToUART(void) {
  FormatReportLine(reinterpret_cast<char*>(szData), static_cast<std::uint32_t>(Data));
  nLen = static_cast<unsigned char>(std::strlen(reinterpret_cast<const char*>(szData)));
  if (nLen < sizeof szData) {
    SendString();
  }
}

void SendString(void) {
  for (i = 0; i < nLen; i++) {
    // Cleared before the byte is offered, so only a report that follows this byte ends
    // the wait, never one left over from before.
    ucTxBufferEmpty = 0;
    UrtTx(pQEL_UART, szData[i]);
    while (ucTxBufferEmpty == 0) {
    }
  }
}

// Releases the next byte when the UART reports its transmit buffer empty. Every other report
// is a condition the UART keeps requesting its interrupt for until the register behind it is
// read; nothing received is used, but it is read so that the request ends. Without that, one
// byte or a break on the receive line would re-enter the handler for ever and stop the loop.
// Only the transmit report releases a byte: a receive error releasing one would make UrtTx
// refuse the next byte while the holding register is still full, and the line would lose it.
extern "C" void UART_Int_Handler(void) {
  volatile unsigned char ucCOMIID0 = static_cast<unsigned char>(UrtIntSta(pQEL_UART));
  switch (ucCOMIID0 & COMIIR_STA_MSK) {
    case COMIIR_STA_TXBUFEMPTY:
      ucTxBufferEmpty = 1;
      break;
    case COMIIR_STA_RXBUFFULL:
      ucWaitForUart = 0;
      UrtRx(pQEL_UART);
      break;
    case COMIIR_STA_RXLINESTATUS:
      ucWaitForUart = 0;
      UrtLinSta(pQEL_UART);
      break;
    default:  // modem status, unless no interrupt is pending at all
      if ((ucCOMIID0 & COMIIR_NINT) == 0) {
        UrtModSta(pQEL_UART);
      }
      break;
  }
}
