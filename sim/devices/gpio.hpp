// One GPIO port (QEL_GPIO_TypeDef): GP0 at 0x40006000, GP1 at 0x40006030, GP2 at 0x40006060.
//
// GPCON, GPOEN, GPPUL, GPOCE and GPOUT are plain registers whose contents the pin multiplexer
// turns into pin levels. GPSET, GPCLR and GPTGL set, clear and toggle the GPOUT bits written as
// 1; reading any of the three returns GPOUT, the output latch after the write. GPIN reads the
// levels of the port's eight pins as they are at that moment, whoever drives them; writes to it
// are ignored.
#pragma once
#include <cstdint>

#include "chip/pin_mux.hpp"
#include "chip/pins.hpp"
#include "core/device.hpp"

namespace velmor {

class Gpio : public Device {
 public:
  Gpio(int port, PinMux& mux);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, unsigned width, std::uint32_t value) override;
  void reset() override;

  int port() const { return port_; }
  std::uint8_t input_levels() const;  // what GPIN reads

 private:
  void apply();

  int port_;
  PinMux& mux_;
  PortConfig regs_;
};

}  // namespace velmor
