#include "devices/clock_control.hpp"

#include <cstddef>

#include "Velmor.h"

namespace velmor {

ClockControl::ClockControl() {
  reset();
}

std::uint32_t ClockControl::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case offsetof(QEL_CLKCTL_TypeDef, CLKCON0):
      return clkcon0_;
    case offsetof(QEL_CLKCTL_TypeDef, CLKCON1):
      return clkcon1_;
    case offsetof(QEL_CLKCTL_TypeDef, CLKDIS):
      return clkdis_;
    case offsetof(QEL_CLKCTL_TypeDef, XOSCCON):
      return xosccon_;
    case offsetof(QEL_CLKCTL_TypeDef, CLKSYSDIV):
      return clksysdiv_;
    default:
      return 0;
  }
}

void ClockControl::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  switch (offset) {
    case offsetof(QEL_CLKCTL_TypeDef, CLKCON0):
      clkcon0_ = static_cast<std::uint16_t>(value);
      changed(true);
      break;
    case offsetof(QEL_CLKCTL_TypeDef, CLKCON1):
      clkcon1_ = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    case offsetof(QEL_CLKCTL_TypeDef, CLKDIS):
      clkdis_ = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    case offsetof(QEL_CLKCTL_TypeDef, XOSCCON):
      xosccon_ = static_cast<std::uint8_t>(value);
      break;
    case offsetof(QEL_CLKCTL_TypeDef, CLKSYSDIV):
      clksysdiv_ = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    default:
      break;
  }
}

void ClockControl::reset() {
  clkcon0_ = CLKCON0_RVAL;
  clkcon1_ = CLKCON1_RVAL;
  clkdis_ = CLKDIS_RVAL;
  xosccon_ = XOSCCON_RVAL;
  clksysdiv_ = CLKSYSDIV_RVAL;
  changed(true);
}

void ClockControl::on_core_clock(std::function<void(unsigned)> fn) {
  fn(core_divider());
  core_listeners_.push_back(std::move(fn));
}

void ClockControl::on_change(std::function<void()> fn) {
  change_listeners_.push_back(std::move(fn));
}

unsigned ClockControl::core_divider() const {
  return 1u << (clkcon0_ & CLKCON0_CD_MSK);
}

unsigned ClockControl::spi_divider(int spi) const {
  unsigned code = spi == 0 ? (clkcon1_ & CLKCON1_SPI0CD_MSK) : (clkcon1_ & CLKCON1_SPI1CD_MSK) >> 3;
  return 1u << code;
}

unsigned ClockControl::uart_divider() const {
  unsigned divider = 1u << ((clkcon1_ & CLKCON1_UARTCD_MSK) >> 9);
  return (clksysdiv_ & CLKSYSDIV_DIV2EN_MSK) ? 2 * divider : divider;
}

bool ClockControl::running(PeripheralClock clock) const {
  return !(clkdis_ & (1u << static_cast<unsigned>(clock)));
}

void ClockControl::changed(bool core) {
  if (core) {
    for (auto& fn : core_listeners_) fn(core_divider());
  }
  for (auto& fn : change_listeners_) fn();
}

}  // namespace velmor
