// Watchdog timer. The 16-bit registers are accessed with 16-bit loads and stores; ENABLE and
// CLRI with one 32-bit access each to their bit-band alias words.
#include "WdtLib.h"

#include <cstdint>

int WdtCfg(int iPre, int iInt, int iPd) {
  uint32_t value = pQEL_WDT->T3CON & T3CON_ENABLE_MSK;
  value |= T3CON_MOD_PERIODIC;
  value |= static_cast<uint32_t>(iPre);
  value |= static_cast<uint32_t>(iInt);
  value |= static_cast<uint32_t>(iPd);
  pQEL_WDT->T3CON = static_cast<uint16_t>(value);
  return 1;
}

int WdtGo(int iEnable) {
  T3CON_ENABLE_BBA = iEnable != 0 ? 1u : 0u;
  return 1;
}

int WdtLd(int iTld) {
  pQEL_WDT->T3LD = static_cast<uint16_t>(iTld);
  return 1;
}

int WdtVal() {
  return pQEL_WDT->T3VAL;
}

int WdtSta() {
  return pQEL_WDT->T3STA;
}

int WdtClrInt() {
  if (T3STA_CLRI_BBA != 0) {
    return 0;
  }
  pQEL_WDT->T3CLRI = T3CLRI_VALUE_CLR;
  return 1;
}
