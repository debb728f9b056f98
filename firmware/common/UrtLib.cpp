// UART. Every register is read at most once per call, with its own width.
#include "UrtLib.h"

#include <cstdint>

namespace {

// The clock the baud-rate divisors are computed from, before the UART clock divider.
constexpr int32_t kBaseClockHz = 16000000;
// COMFBR DIVM = 1, the fractional divisor's multiplier.
constexpr uint16_t kComfbrDivm1 = 0x0800;

// Signed division truncating toward zero, with the result the core's SDIV gives for a zero
// divisor while its divide-by-zero trap is off: 0. In C++ that division is undefined, so the zero
// case is tested for. (No dividend here is INT32_MIN, the other undefined case.)
constexpr int32_t Divide(int32_t dividend, int32_t divisor) {
  return divisor == 0 ? 0 : dividend / divisor;
}

// The UART clock divider: 2 to the power of CLKCON1 UARTCD, doubled when CLKSYSDIV DIV2EN is set.
int32_t UartClockDivider() {
  const int32_t code = (pQEL_CLKCTL->CLKCON1 & CLKCON1_UARTCD_MSK) >> CLKCON1_UARTCD_POS;
  int32_t divider = 1 << code;
  if ((pQEL_CLKCTL->CLKSYSDIV & CLKSYSDIV_DIV2EN_MSK) != 0) {
    divider *= 2;
  }
  return divider;
}

}  // namespace

int UrtCfg(QEL_UART_TypeDef* pPort, int iBaud, int iBits, int iFormat) {
  const int32_t iDiv = UartClockDivider();

  // Integer divisor: the base clock over 32 x divider, over the baud rate.
  const int32_t i1 = Divide(kBaseClockHz / (iDiv << 5), iBaud);
  pPort->COMDIV = static_cast<uint16_t>(i1);

  // Fractional divisor N = 2048 x (clock / (32 x divider x i1 x baud) - 1), truncated at each
  // step. It divides by the full 32-bit i1, not by the 16 bits stored in COMDIV. With a
  // divider of 128 or 256 the first step is already 0 and COMFBR comes out 0xF800.
  int32_t f = 2048 / (iDiv << 5);
  f = f * kBaseClockHz;
  f = Divide(f, i1);
  f = Divide(f, iBaud);
  f = f - 2048;
  pPort->COMFBR = static_cast<uint16_t>(static_cast<uint16_t>(f) | COMFBR_ENABLE_EN | kComfbrDivm1);

  pPort->COMIEN = 0;
  // Word length from iBits; STOP, PEN, EPS and SP from iFormat; BRK and bit 7 always 0.
  pPort->COMLCR = static_cast<uint8_t>((iFormat & 0x3C) | (iBits & COMLCR_WLS_MSK));
  return pPort->COMLSR;
}

int UrtBrk(QEL_UART_TypeDef* pPort, int iBrk) {
  const uint8_t lcr = pPort->COMLCR;
  if (iBrk != 0) {
    pPort->COMLCR = static_cast<uint8_t>(lcr | COMLCR_BRK_MSK);
  } else {
    pPort->COMLCR = static_cast<uint8_t>(lcr & 0x3F);  // BRK and the unnamed bit 7 cleared
  }
  return pPort->COMLSR;
}

int UrtLinSta(QEL_UART_TypeDef* pPort) {
  return pPort->COMLSR;
}

int UrtTx(QEL_UART_TypeDef* pPort, int iTx) {
  if ((pPort->COMLSR & COMLSR_THRE_MSK) == 0) {
    return 0;
  }
  pPort->COMTX = static_cast<uint8_t>(iTx);
  return 1;
}

int UrtRx(QEL_UART_TypeDef* pPort) {
  return pPort->COMRX;
}

int UrtMod(QEL_UART_TypeDef* pPort, int iMcr, int iWr) {
  if (iWr != 0) {
    pPort->COMMCR = static_cast<uint8_t>(iMcr);
  }
  return pPort->COMMSR;
}

int UrtModSta(QEL_UART_TypeDef* pPort) {
  return pPort->COMMSR;
}

int UrtDma(QEL_UART_TypeDef* pPort, int iDmaSel) {
  const uint8_t ien = pPort->COMIEN;
  const int dma_cleared = ien & ~(COMIEN_EDMAT_MSK | COMIEN_EDMAR_MSK);
  pPort->COMIEN = static_cast<uint8_t>(dma_cleared | iDmaSel);
  return 1;
}

int UrtIntCfg(QEL_UART_TypeDef* pPort, int iIrq) {
  pPort->COMIEN = static_cast<uint8_t>(iIrq);
  return 1;
}

int UrtIntSta(QEL_UART_TypeDef* pPort) {
  return pPort->COMIIR;
}
