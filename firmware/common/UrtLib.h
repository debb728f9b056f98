// UART: register-level access to the UART (pQEL_UART).
//
// Every function takes the register block first. Register values are returned zero-extended;
// bytes stored to 8-bit registers are the argument's low 8 bits. The module keeps no state.
#pragma once
#include "Velmor.h"

// Sets the line: baud-rate divisors computed from the UART clock divider (CLKCON1 UARTCD and
// CLKSYSDIV DIV2EN, so the clock set-up must come first), interrupts off, word length iBits
// (COMLCR_WLS code 0 to 3) and the STOP/PEN/EPS/SP bits of iFormat. Returns COMLSR.
// Valid for 1 <= iBaud <= 16000000 / (32 * divider); outside it the divisions by zero give 0.
int UrtCfg(QEL_UART_TypeDef* pPort, int iBaud, int iBits, int iFormat);

// Sets (iBrk non-zero) or clears the break bit of COMLCR; returns COMLSR read afterwards.
int UrtBrk(QEL_UART_TypeDef* pPort, int iBrk);

// Returns the line status COMLSR.
int UrtLinSta(QEL_UART_TypeDef* pPort);

// Writes iTx's low byte to COMTX if the transmit holding register is empty (COMLSR THRE).
// Returns 1 if it wrote, 0 if not; it never waits.
int UrtTx(QEL_UART_TypeDef* pPort, int iTx);

// Returns the received byte COMRX, without looking at COMLSR DR.
int UrtRx(QEL_UART_TypeDef* pPort);

// Writes iMcr's low byte to COMMCR if iWr is non-zero; then returns COMMSR.
int UrtMod(QEL_UART_TypeDef* pPort, int iMcr, int iWr);

// Returns the modem status COMMSR.
int UrtModSta(QEL_UART_TypeDef* pPort);

// Replaces the DMA request enables of COMIEN: EDMAT and EDMAR cleared, then iDmaSel
// (COMIEN_EDMAT_EN, COMIEN_EDMAR_EN) OR-ed in; the interrupt enables stay. Returns 1.
int UrtDma(QEL_UART_TypeDef* pPort, int iDmaSel);

// Writes iIrq's low byte to COMIEN. Returns 1.
int UrtIntCfg(QEL_UART_TypeDef* pPort, int iIrq);

// Returns the interrupt identification COMIIR.
int UrtIntSta(QEL_UART_TypeDef* pPort);
