#include "devices/clock_control.hpp"

#include "regmap/registers.hpp"

namespace velmor {

ClockControl::ClockControl() {
  reset();
}

std::uint32_t ClockControl::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::CLKCON0_OFFSET:
      return clkcon0_;
    case reg::CLKCON1_OFFSET:
      return clkcon1_;
    case reg::CLKDIS_OFFSET:
      return clkdis_;
    case reg::XOSCCON_OFFSET:
      return xosccon_;
    case reg::CLKSYSDIV_OFFSET:
      return clksysdiv_;
    default:
      return 0;
  }
}

void ClockControl::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  switch (offset) {
    case reg::CLKCON0_OFFSET:
      clkcon0_ = static_cast<std::uint16_t>(value);
      changed(true);
      break;
    case reg::CLKCON1_OFFSET:
      clkcon1_ = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    case reg::CLKDIS_OFFSET:
      clkdis_ = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    case reg::XOSCCON_OFFSET:
      xosccon_ = static_cast<std::uint8_t>(value);
      break;
    case reg::CLKSYSDIV_OFFSET:
      clksysdiv_ = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    default:
      break;
  }
}

void ClockControl::reset() {
  clkcon0_ = reg::CLKCON0_RVAL;
  clkcon1_ = reg::CLKCON1_RVAL;
  clkdis_ = reg::CLKDIS_RVAL;
  xosccon_ = reg::XOSCCON_RVAL;
  clksysdiv_ = reg::CLKSYSDIV_RVAL;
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
  return 1u << (clkcon0_ & reg::CLKCON0_CD_MSK);
}

unsigned ClockControl::spi_divider(int spi) const {
  const unsigned code = spi == 0 ? (clkcon1_ & reg::CLKCON1_SPI0CD_MSK) >> reg::CLKCON1_SPI0CD_POS
                                 : (clkcon1_ & reg::CLKCON1_SPI1CD_MSK) >> reg::CLKCON1_SPI1CD_POS;
  return 1u << code;
}

unsigned ClockControl::uart_divider() const {
  unsigned divider = 1u << ((clkcon1_ & reg::CLKCON1_UARTCD_MSK) >> reg::CLKCON1_UARTCD_POS);
  return (clksysdiv_ & reg::CLKSYSDIV_DIV2EN_MSK) ? 2 * divider : divider;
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
