// SPI: register-level access to the SPI controllers SPI0 and SPI1.
//
// Every function takes the controller's register block (pQEL_SPI0 or pQEL_SPI1). Arguments are
// positioned field constants, used as raw bit patterns; nothing is masked or shifted. The module
// keeps no state and never waits: polling the status is the caller's.
#pragma once
#include "Velmor.h"

// Composed writes: the arguments OR-ed, stored whole with no read first. Return 1.
int SpiCfg(QEL_SPI_TypeDef* pSPI, int iFifoSize, int iMasterEn, int iConfig);  // SPICON
int SpiBaud(QEL_SPI_TypeDef* pSPI, int iClkDiv, int iCserr);                   // SPIDIV
int SpiDma(QEL_SPI_TypeDef* pSPI, int iDmaRxSel, int iDmaTxSel, int iDmaEn);   // SPIDMA
int SpiTx(QEL_SPI_TypeDef* pSPI, int iTx);  // SPITX, low byte; not read back

// Pulses the flush bit of each FIFO whose argument equals its flush constant (SPICON_TFLUSH_EN,
// SPICON_RFLUSH_EN): set, then cleared again, each a read-modify-write of SPICON. Any other
// argument value leaves that FIFO alone with no access. Returns 1.
int SpiFifoFlush(QEL_SPI_TypeDef* pSPI, int iTxFlush, int iRxFlush);

// Sets the flush bit when the argument equals the flush constant and leaves it set; any other
// value clears it. One read-modify-write of SPICON. Return 1.
int SpiTxFifoFlush(QEL_SPI_TypeDef* pSPI, int iTxFlush);
int SpiRxFifoFlush(QEL_SPI_TypeDef* pSPI, int iRxFlush);

// Reads, zero-extended.
int SpiRx(QEL_SPI_TypeDef* pSPI);       // SPIRX, the received byte
int SpiSta(QEL_SPI_TypeDef* pSPI);      // SPISTA, all 16 bits
int SpiCountRd(QEL_SPI_TypeDef* pSPI);  // SPICNT, all 16 bits
