#include "devices/gpio.hpp"

#include <array>
#include <cstddef>

#include "Velmor.h"

namespace velmor {
namespace {

constexpr std::array<PortConfig, kPortCount> kResetConfig{{
    {GP0CON_RVAL, GP0OEN_RVAL, GP0PUL_RVAL, GP0OCE_RVAL, GP0OUT_RVAL},
    {GP1CON_RVAL, GP1OEN_RVAL, GP1PUL_RVAL, GP1OCE_RVAL, GP1OUT_RVAL},
    {GP2CON_RVAL, GP2OEN_RVAL, GP2PUL_RVAL, GP2OCE_RVAL, GP2OUT_RVAL},
}};

}  // namespace

Gpio::Gpio(int port, PinMux& mux) : port_(port), mux_(mux) {
  reset();
}

std::uint8_t Gpio::input_levels() const {
  std::uint8_t levels = 0;
  for (int pin = 0; pin < kPinsPerPort; ++pin) {
    if (mux_.pins().level(PinId{std::uint8_t(port_), std::uint8_t(pin)})) levels |= 1u << pin;
  }
  return levels;
}

std::uint32_t Gpio::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case offsetof(QEL_GPIO_TypeDef, GPCON):
      return regs_.con;
    case offsetof(QEL_GPIO_TypeDef, GPOEN):
      return regs_.oen;
    case offsetof(QEL_GPIO_TypeDef, GPPUL):
      return regs_.pul;
    case offsetof(QEL_GPIO_TypeDef, GPOCE):
      return regs_.oce;
    case offsetof(QEL_GPIO_TypeDef, GPIN):
      return input_levels();
    // The set, clear and toggle registers read back the output latch.
    case offsetof(QEL_GPIO_TypeDef, GPOUT):
    case offsetof(QEL_GPIO_TypeDef, GPSET):
    case offsetof(QEL_GPIO_TypeDef, GPCLR):
    case offsetof(QEL_GPIO_TypeDef, GPTGL):
      return regs_.out;
    default:
      return 0;
  }
}

void Gpio::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  switch (offset) {
    case offsetof(QEL_GPIO_TypeDef, GPCON):
      regs_.con = static_cast<std::uint16_t>(value);
      break;
    case offsetof(QEL_GPIO_TypeDef, GPOEN):
      regs_.oen = byte;
      break;
    case offsetof(QEL_GPIO_TypeDef, GPPUL):
      regs_.pul = byte;
      break;
    case offsetof(QEL_GPIO_TypeDef, GPOCE):
      regs_.oce = byte;
      break;
    case offsetof(QEL_GPIO_TypeDef, GPOUT):
      regs_.out = byte;
      break;
    case offsetof(QEL_GPIO_TypeDef, GPSET):
      regs_.out |= byte;
      break;
    case offsetof(QEL_GPIO_TypeDef, GPCLR):
      regs_.out &= static_cast<std::uint8_t>(~byte);
      break;
    case offsetof(QEL_GPIO_TypeDef, GPTGL):
      regs_.out ^= byte;
      break;
    default:
      return;  // GPIN is an input
  }
  apply();
}

void Gpio::reset() {
  regs_ = kResetConfig.at(port_);
  apply();
}

void Gpio::apply() {
  mux_.configure(port_, regs_);
}

}  // namespace velmor
