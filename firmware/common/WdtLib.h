// Watchdog timer (timer 3): the single watchdog block (pQEL_WDT). WdtGo and WdtClrInt reach
// their one bit through the core's bit-band alias region, in one indivisible word access.
#pragma once
#include "Velmor.h"

// T3CON <- (T3CON & ENABLE) | MOD_PERIODIC | iPre | iInt | iPd: keeps whether the timer runs,
// forces periodic mode, rebuilds every other bit from the in-place arguments (not masked).
// Returns 1.
int WdtCfg(int iPre, int iInt, int iPd);

// Starts (iEnable non-zero) or stops the timer: T3CON ENABLE alone, through its alias word.
// Returns 1.
int WdtGo(int iEnable);

// T3LD <- the low 16 bits of iTld. Returns 1.
int WdtLd(int iTld);

// Return T3VAL (the count) and T3STA (the status), 0 to 65535.
int WdtVal();
int WdtSta();

// Clears the timer's interrupt unless a clear is still in progress (T3STA CLRI, tested through
// its alias word): writes T3CLRI_VALUE_CLR to T3CLRI and returns 1, or returns 0 without a
// write. One attempt; it does not wait.
int WdtClrInt();
