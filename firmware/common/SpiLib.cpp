// SPI. Each function is a fixed sequence of register accesses of the register's own width;
// the flush read-modify-writes re-read SPICON for every step and are not atomic.
#include "SpiLib.h"

#include <cstdint>

namespace {

// One read-modify-write of SPICON: sets `bits`.
void SetSpicon(QEL_SPI_TypeDef* pSPI, uint16_t bits) {
  const uint16_t value = pSPI->SPICON;
  pSPI->SPICON = static_cast<uint16_t>(value | bits);
}

// One read-modify-write of SPICON: clears `bits`.
void ClearSpicon(QEL_SPI_TypeDef* pSPI, uint16_t bits) {
  const uint16_t value = pSPI->SPICON;
  pSPI->SPICON = static_cast<uint16_t>(value & ~bits);
}

}  // namespace

int SpiCfg(QEL_SPI_TypeDef* pSPI, int iFifoSize, int iMasterEn, int iConfig) {
  pSPI->SPICON = static_cast<uint16_t>(iFifoSize | iMasterEn | iConfig);
  return 1;
}

int SpiBaud(QEL_SPI_TypeDef* pSPI, int iClkDiv, int iCserr) {
  pSPI->SPIDIV = static_cast<uint16_t>(iCserr | iClkDiv);
  return 1;
}

int SpiDma(QEL_SPI_TypeDef* pSPI, int iDmaRxSel, int iDmaTxSel, int iDmaEn) {
  pSPI->SPIDMA = static_cast<uint16_t>(iDmaRxSel | iDmaTxSel | iDmaEn);
  return 1;
}

int SpiTx(QEL_SPI_TypeDef* pSPI, int iTx) {
  pSPI->SPITX = static_cast<uint8_t>(iTx);
  return 1;
}

int SpiFifoFlush(QEL_SPI_TypeDef* pSPI, int iTxFlush, int iRxFlush) {
  if (iTxFlush == SPICON_TFLUSH_EN) {
    SetSpicon(pSPI, SPICON_TFLUSH_EN);
    ClearSpicon(pSPI, SPICON_TFLUSH_EN);
  }
  if (iRxFlush == SPICON_RFLUSH_EN) {
    SetSpicon(pSPI, SPICON_RFLUSH_EN);
    ClearSpicon(pSPI, SPICON_RFLUSH_EN);
  }
  return 1;
}

int SpiTxFifoFlush(QEL_SPI_TypeDef* pSPI, int iTxFlush) {
  if (iTxFlush == SPICON_TFLUSH_EN) {
    SetSpicon(pSPI, SPICON_TFLUSH_EN);
  } else {
    ClearSpicon(pSPI, SPICON_TFLUSH_EN);
  }
  return 1;
}

int SpiRxFifoFlush(QEL_SPI_TypeDef* pSPI, int iRxFlush) {
  if (iRxFlush == SPICON_RFLUSH_EN) {
    SetSpicon(pSPI, SPICON_RFLUSH_EN);
  } else {
    ClearSpicon(pSPI, SPICON_RFLUSH_EN);
  }
  return 1;
}

int SpiRx(QEL_SPI_TypeDef* pSPI) {
  return pSPI->SPIRX;
}

int SpiSta(QEL_SPI_TypeDef* pSPI) {
  return pSPI->SPISTA;
}

int SpiCountRd(QEL_SPI_TypeDef* pSPI) {
  return pSPI->SPICNT;
}
