// Clock control. Every register is written with one store of its own width.
#include "ClkLib.h"

#include <cstdint>

namespace {

// Field positions in CLKCON0 and CLKCON1.
constexpr unsigned kClkmuxShift = 3;
constexpr unsigned kClkoutShift = 5;
constexpr unsigned kSpi1cdShift = 3;
constexpr unsigned kI2ccdShift = 6;
constexpr unsigned kUartcdShift = 9;
constexpr unsigned kPwmcdShift = 12;

constexpr uint32_t kDividerCode = 0x7;  // every divider field is 3 bits wide
constexpr uint32_t kClkmuxCode = 0x3;
constexpr uint32_t kClkoutCode = 0x7;

}  // namespace

int ClkCfg(int iCd, int iClkSrc, int iSysClockDiv, int iClkOut) {
  uint32_t value = static_cast<uint32_t>(iCd) & kDividerCode;
  value |= (static_cast<uint32_t>(iClkSrc) & kClkmuxCode) << kClkmuxShift;
  value |= (static_cast<uint32_t>(iClkOut) & kClkoutCode) << kClkoutShift;
  pQEL_CLKCTL->CLKCON0 = static_cast<uint16_t>(value);
  pQEL_CLKCTL->CLKSYSDIV = static_cast<uint16_t>(iSysClockDiv);
  return 1;
}

int ClkSel(int iSpiCd, int iI2cCd, int iUrtCd, int iPwmCd) {
  uint32_t value = static_cast<uint32_t>(iSpiCd) & kDividerCode;
  value |= static_cast<uint32_t>(iSpiCd) << kSpi1cdShift;  // unmasked on purpose, see ClkLib.h
  value |= (static_cast<uint32_t>(iI2cCd) & kDividerCode) << kI2ccdShift;
  value |= (static_cast<uint32_t>(iUrtCd) & kDividerCode) << kUartcdShift;
  value |= (static_cast<uint32_t>(iPwmCd) & kDividerCode) << kPwmcdShift;
  pQEL_CLKCTL->CLKCON1 = static_cast<uint16_t>(value);
  return 1;
}

int ClkDis(int iClkDis) {
  pQEL_CLKCTL->CLKDIS = static_cast<uint16_t>(iClkDis);
  return 1;
}

int XOSCCfg(int iXosc) {
  pQEL_CLKCTL->XOSCCON = static_cast<uint8_t>(iXosc & (XOSCCON_ENABLE_MSK | XOSCCON_DIV2_MSK));
  return pQEL_CLKCTL->XOSCCON;
}
