// Clock control: clock source, dividers, clock output, oscillator control and peripheral clock
// gating of the single clock control block (pQEL_CLKCTL).
//
// Divider and selector arguments are unshifted field codes; ClkDis and XOSCCfg take register
// values. Every register is stored whole, with no read first.
#pragma once
#include "Velmor.h"

// CLKCON0 <- CD iCd & 7, CLKMUX iClkSrc & 3, CLKOUT iClkOut & 7; then CLKSYSDIV <- the low 16
// bits of iSysClockDiv. Returns 1.
int ClkCfg(int iCd, int iClkSrc, int iSysClockDiv, int iClkOut);

// CLKCON1 <- SPI0CD iSpiCd & 7, SPI1CD from iSpiCd (one code sets both SPI dividers; not masked,
// so a code above 7 spills into the fields above), I2CCD, UARTCD and PWMCD each code & 7.
// Returns 1.
int ClkSel(int iSpiCd, int iI2cCd, int iUrtCd, int iPwmCd);

// CLKDIS <- the low 16 bits of iClkDis: a set bit gates that peripheral's clock off. Returns 1.
int ClkDis(int iClkDis);

// XOSCCON <- iXosc & (ENABLE | DIV2); returns XOSCCON as read back.
int XOSCCfg(int iXosc);
