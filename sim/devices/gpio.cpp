/*
 * Holds one port's configuration and output latch and hands the whole set to the pin multiplexer
 * after each accepted write and at reset. Outputs thus flow from the registers through apply() to
 * the multiplexer, while GPIN takes the opposite way and asks for the pin levels at each read, so
 * nothing here stores an input.
 */
#include "devices/gpio.hpp"

#include <array>

#include "regmap/registers.hpp"

namespace velmor {
namespace {

constexpr std::array<PortConfig, kPortCount> kResetConfig{{
    {reg::GP0CON_RVAL, reg::GP0OEN_RVAL, reg::GP0PUL_RVAL, reg::GP0OCE_RVAL, reg::GP0OUT_RVAL},
    {reg::GP1CON_RVAL, reg::GP1OEN_RVAL, reg::GP1PUL_RVAL, reg::GP1OCE_RVAL, reg::GP1OUT_RVAL},
    {reg::GP2CON_RVAL, reg::GP2OEN_RVAL, reg::GP2PUL_RVAL, reg::GP2OCE_RVAL, reg::GP2OUT_RVAL},
}};

}  // namespace

Gpio::Gpio(int port, PinMux& mux) : port_(port), mux_(mux) {
  reset();
}

// Pin n becomes bit n: with only pins 0 and 3 high the result is 0x09.
std::uint8_t Gpio::input_levels() const {
  std::uint8_t levels = 0;
  for (int pin = 0; pin < kPinsPerPort; ++pin) {
    if (mux_.pins().level(PinId{std::uint8_t(port_), std::uint8_t(pin)})) levels |= 1u << pin;
  }
  return levels;
}

std::uint32_t Gpio::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::GPCON_OFFSET:
      return regs_.con;
    case reg::GPOEN_OFFSET:
      return regs_.oen;
    case reg::GPPUL_OFFSET:
      return regs_.pul;
    case reg::GPOCE_OFFSET:
      return regs_.oce;
    case reg::GPIN_OFFSET:
      return input_levels();
    // The set, clear and toggle registers read back the output latch.
    case reg::GPOUT_OFFSET:
    case reg::GPSET_OFFSET:
    case reg::GPCLR_OFFSET:
    case reg::GPTGL_OFFSET:
      return regs_.out;
    default:
      return 0;
  }
}

void Gpio::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  switch (offset) {
    case reg::GPCON_OFFSET:
      regs_.con = static_cast<std::uint16_t>(value);
      break;
    case reg::GPOEN_OFFSET:
      regs_.oen = byte;
      break;
    case reg::GPPUL_OFFSET:
      regs_.pul = byte;
      break;
    case reg::GPOCE_OFFSET:
      regs_.oce = byte;
      break;
    case reg::GPOUT_OFFSET:
      regs_.out = byte;
      break;
    // The next three cases change only the bits written as 1. From a latch of 0x0F, writing 0x05
    // leaves 0x0F through GPSET, 0x0A through GPCLR and 0x0A through GPTGL.
    case reg::GPSET_OFFSET:
      regs_.out |= byte;
      break;
    case reg::GPCLR_OFFSET:
      regs_.out &= static_cast<std::uint8_t>(~byte);
      break;
    case reg::GPTGL_OFFSET:
      regs_.out ^= byte;
      break;
    default:  // GPIN is an input
      guest_error("write to a read-only register, ignored");
      // Returns before apply(), as no register has changed.
      return;
  }
  apply();
}

void Gpio::reset() {
  // The port number picks the row, and at() throws for a port outside the table.
  regs_ = kResetConfig.at(port_);
  apply();
}

void Gpio::apply() {
  mux_.configure(port_, regs_);
}

}  // namespace velmor
