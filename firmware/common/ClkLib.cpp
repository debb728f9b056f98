// Clock control. Every register is written with one store of its own width.
#include "ClkLib.h"

#include <cstdint>

namespace {

constexpr uint32_t kDividerCode = 0x7;  // every divider field is 3 bits wide
constexpr uint32_t kClkmuxCode = 0x3;
constexpr uint32_t kClkoutCode = 0x7;

}  // namespace

int ClkCfg(int iCd, int iClkSrc, int iSysClockDiv, int iClkOut) {
  uint32_t value = static_cast<uint32_t>(iCd) & kDividerCode;
  value |= (static_cast<uint32_t>(iClkSrc) & kClkmuxCode) << CLKCON0_CLKMUX_POS;
  value |= (static_cast<uint32_t>(iClkOut) & kClkoutCode) << CLKCON0_CLKOUT_POS;
  pQEL_CLKCTL->CLKCON0 = static_cast<uint16_t>(value);
  pQEL_CLKCTL->CLKSYSDIV = static_cast<uint16_t>(iSysClockDiv);
  return 1;
}

int ClkSel(int iSpiCd, int iI2cCd, int iUrtCd, int iPwmCd) {
  uint32_t value = static_cast<uint32_t>(iSpiCd) & kDividerCode;
  // SPI1CD gets the code unmasked on purpose, see ClkLib.h.
  value |= static_cast<uint32_t>(iSpiCd) << CLKCON1_SPI1CD_POS;
  value |= (static_cast<uint32_t>(iI2cCd) & kDividerCode) << CLKCON1_I2CCD_POS;
  value |= (static_cast<uint32_t>(iUrtCd) & kDividerCode) << CLKCON1_UARTCD_POS;
  value |= (static_cast<uint32_t>(iPwmCd) & kDividerCode) << CLKCON1_PWMCD_POS;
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
