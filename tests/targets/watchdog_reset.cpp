// The firmware with a watchdog that resets the chip, for the reset campaign: the application is
// compiled unchanged except that its calls of WdtCfg and CSmode_3Wire reach the two functions
// here (see CMakeLists.txt), which select a reset on time-out and feed the watchdog after
// every conversion read with a period taken from the code just read: 1 to 64 ms of the
// 32.768 kHz clock. When the period is shorter than the line that follows (about 20 ms), the
// next feed comes too late and the watchdog resets the chip, at a point of the line that the
// converter's noise decides. Keeps no state of its own, so the RAM layout stays the
// firmware's.
#include "Korlith.h"
#include "Velmor.h"
#include "WdtLib.h"

int WdtCfgResettingOnTimeout(int iPre, int, int iPd) {
  return WdtCfg(iPre, T3CON_IRQ_DIS, iPd);
}

unsigned int CSmode_3WireAndFeed(void) {
  const unsigned int code = CSmode_3Wire();
  WdtLd(static_cast<int>(0x20 + (code & 0x7FF)));
  WdtClrInt();
  return code;
}
