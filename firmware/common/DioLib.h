// Digital I/O: register-level access to the GPIO ports GP0 to GP2.
//
// Every function takes the port's register block (pQEL_GP0, pQEL_GP1 or pQEL_GP2) and raw bit
// patterns; nothing is range-checked or masked beyond what the register's width keeps. The
// module keeps no state and never waits.
#pragma once
#include "Velmor.h"

// Whole-register writes: the register receives the argument's low 16 (GPCON) or 8 bits. Return 1.
int DioCfg(QEL_GPIO_TypeDef* pPort, int iMpx);
int DioDrv(QEL_GPIO_TypeDef* pPort, int iOen, int iPul, int iOce);  // GPOEN, GPPUL, GPOCE in turn
int DioOen(QEL_GPIO_TypeDef* pPort, int iOen);
int DioPul(QEL_GPIO_TypeDef* pPort, int iPul);
int DioOce(QEL_GPIO_TypeDef* pPort, int iOce);

// Tri-states the whole port: 0xFF to GPOCE, GPOEN and GPOUT, in that order. Returns 1.
int DioTriState(QEL_GPIO_TypeDef* pPort);

// Single-pin field updates (one read, one write): pin iPin's field is cleared and the unshifted
// value added. A value wider than the field carries into the next pins' fields; a pin outside
// 0 to 7 has no field, so the register is written back as read. Return 1.
int DioCfgPin(QEL_GPIO_TypeDef* pPort, int iPin, int iMode);  // 2-bit GPCON function, 0 to 3
int DioOenPin(QEL_GPIO_TypeDef* pPort, int iPin, int iOen);   // GPOEN bit, 0 = in, 1 = out
int DioPulPin(QEL_GPIO_TypeDef* pPort, int iPin, int iPul);   // GPPUL bit
int DioOcePin(QEL_GPIO_TypeDef* pPort, int iPin, int iOce);   // GPOCE bit

// Tri-states one pin: sets its GPOCE, GPOEN and GPOUT bits, each by a read-modify-write. Returns 1.
int DioTriStatePin(QEL_GPIO_TypeDef* pPort, int iPin);

// Returns the input levels of the port's pins (GPIN), 0 to 255.
int DioRd(QEL_GPIO_TypeDef* pPort);

// Output writes: store the low byte of iVal, then return the register as read back (not 1).
int DioWr(QEL_GPIO_TypeDef* pPort, int iVal);   // GPOUT: all eight outputs
int DioSet(QEL_GPIO_TypeDef* pPort, int iVal);  // GPSET: drives the pins written as 1 high
int DioClr(QEL_GPIO_TypeDef* pPort, int iVal);  // GPCLR: drives the pins written as 1 low
int DioTgl(QEL_GPIO_TypeDef* pPort, int iVal);  // GPTGL: toggles the pins written as 1
