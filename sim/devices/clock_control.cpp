/*
 * Keeps five clock registers and answers other devices' questions about dividers and gating
 * straight from them, with no cached copy to keep in step. A write stores the value cut to the
 * register's width, then runs the listeners through changed(), so a callback that asks for a
 * divider already gets the new one. Reset takes the same path.
 */
#include "devices/clock_control.hpp"

#include "regmap/registers.hpp"

namespace velmor {
namespace {

constexpr ClockRegisters kResetRegisters{
    .clkcon0 = reg::CLKCON0_RVAL,
    .clkcon1 = reg::CLKCON1_RVAL,
    .clkdis = reg::CLKDIS_RVAL,
    .xosccon = reg::XOSCCON_RVAL,
    .clksysdiv = reg::CLKSYSDIV_RVAL,
};

}  // namespace

ClockControl::ClockControl() {
  reset();
}

std::uint32_t ClockControl::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::CLKCON0_OFFSET:
      return regs_.clkcon0;
    case reg::CLKCON1_OFFSET:
      return regs_.clkcon1;
    case reg::CLKDIS_OFFSET:
      return regs_.clkdis;
    case reg::XOSCCON_OFFSET:
      return regs_.xosccon;
    case reg::CLKSYSDIV_OFFSET:
      return regs_.clksysdiv;
    default:
      return 0;
  }
}

void ClockControl::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  switch (offset) {
    case reg::CLKCON0_OFFSET:
      regs_.clkcon0 = static_cast<std::uint16_t>(value);
      changed(true);
      break;
    case reg::CLKCON1_OFFSET:
      regs_.clkcon1 = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    case reg::CLKDIS_OFFSET:
      regs_.clkdis = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    // No listener runs here: neither the dividers nor running() depend on XOSCCON.
    case reg::XOSCCON_OFFSET:
      regs_.xosccon = static_cast<std::uint8_t>(value);
      break;
    case reg::CLKSYSDIV_OFFSET:
      regs_.clksysdiv = static_cast<std::uint16_t>(value);
      changed(false);
      break;
    default:
      break;
  }
}

void ClockControl::reset() {
  regs_ = kResetRegisters;
  changed(true);
}

// Calls the listener at once with the present divider, because the reset in the constructor ran
// before anyone could register. on_change() makes no such first call.
void ClockControl::on_core_clock(std::function<void(unsigned)> fn) {
  fn(core_divider());
  core_listeners_.push_back(std::move(fn));
}

void ClockControl::on_change(std::function<void()> fn) {
  change_listeners_.push_back(std::move(fn));
}

unsigned ClockControl::core_divider() const {
  return 1u << (regs_.clkcon0 & reg::CLKCON0_CD_MSK);
}

unsigned ClockControl::spi_divider(int spi) const {
  const unsigned code = spi == 0
                            ? (regs_.clkcon1 & reg::CLKCON1_SPI0CD_MSK) >> reg::CLKCON1_SPI0CD_POS
                            : (regs_.clkcon1 & reg::CLKCON1_SPI1CD_MSK) >> reg::CLKCON1_SPI1CD_POS;
  return 1u << code;
}

// With UARTCD code 2 the divider is 4, and DIV2EN makes it 8.
unsigned ClockControl::uart_divider() const {
  unsigned divider = 1u << ((regs_.clkcon1 & reg::CLKCON1_UARTCD_MSK) >> reg::CLKCON1_UARTCD_POS);
  return (regs_.clksysdiv & reg::CLKSYSDIV_DIV2EN_MSK) ? 2 * divider : divider;
}

bool ClockControl::running(PeripheralClock clock) const {
  return !(regs_.clkdis & (1u << static_cast<unsigned>(clock)));
}

// Core listeners run before the change listeners. A callback must not register another listener,
// since push_back may reallocate the vector being walked.
void ClockControl::changed(bool core) {
  if (core) {
    for (auto& fn : core_listeners_) fn(core_divider());
  }
  for (auto& fn : change_listeners_) fn();
}

}  // namespace velmor
