// The chip's pin multiplexer: from each port's configuration (GPCON function fields, output
// enables, output latch, pulls, open-circuit enables) and the peripherals' output signals it
// derives what the chip drives on every pin, and it gives the peripherals' inputs the level of
// the pin their function is routed to.
//
// Function table (GPCON field value per pin); functions not listed here (PWM, I2C, clock out,
// SWD, ...) are not modelled and leave the pin undriven:
//   P0.0: 0 GPIO, 1 SPI1MISO          P0.1: 0 GPIO, 1 SPI1SCLK, 3 UARTRXD
//   P0.2: 0 GPIO, 1 SPI1MOSI, 3 UARTTXD   P0.3: 0 GPIO, 1 SPI1CS0
//   P0.4, P0.5: 0 GPIO                P0.6: 0 GPIO, 1 UARTRXD
//   P0.7: 1 GPIO, 2 UARTTXD           P1.0 to P1.3: 0 GPIO
//   P1.4: 0 GPIO, 2 SPI0MISO          P1.5: 0 GPIO, 2 SPI0SCLK
//   P1.6: 0 GPIO, 2 SPI0MOSI          P1.7: 0 GPIO, 2 SPI0CS
//   P2.0 to P2.2: 0 GPIO
// In its GPIO function a pin is driven only with its GPOEN bit set: to GPOUT, or, with its GPOCE
// bit set too (open circuit), low for GPOUT 0 and released for GPOUT 1. The pull resistor acts
// whenever GPPUL enables it; it pulls to the level the port's GPIN reset value shows for the pin
// (ports 0 and 1 up, port 2 down).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "chip/pins.hpp"

namespace velmor {

enum class Signal : std::uint8_t {
  Spi0Miso,
  Spi0Sclk,
  Spi0Mosi,
  Spi0Cs,
  Spi1Miso,
  Spi1Sclk,
  Spi1Mosi,
  Spi1Cs,
  UartRxd,
  UartTxd,
};
inline constexpr int kSignalCount = 10;

struct PortConfig {
  std::uint16_t con = 0;    // GPCON
  std::uint8_t oen = 0;     // GPOEN
  std::uint8_t pul = 0xFF;  // GPPUL
  std::uint8_t oce = 0;     // GPOCE
  std::uint8_t out = 0;     // GPOUT
};

class PinMux {
 public:
  explicit PinMux(Pins& pins);
  ~PinMux();
  PinMux(const PinMux&) = delete;
  PinMux& operator=(const PinMux&) = delete;

  // Port side: the port's registers changed.
  void configure(int port, const PortConfig& config);
  const PortConfig& config(int port) const { return ports_.at(port); }

  // Peripheral side. drive() sets an output signal (SCLK, MOSI, CS, TXD); sense() reads an input
  // (MISO, RXD): the level of the pin it is routed to, or its idle level (MISO low, RXD high)
  // where no pin carries it.
  void drive(Signal output, bool level) {
    // Only the drive of the signal's pins changes: their function and pull stay as configured.
    // Their drive is the signal's level (update_pin), so a level it has already changes none.
    bool& signal_level = outputs_[static_cast<int>(output)];
    if (signal_level == level) return;
    signal_level = level;
    for (PinId pin : output_pins_[static_cast<int>(output)]) pins_.drive_chip(pin, level);
  }
  bool output(Signal output) const { return outputs_[static_cast<int>(output)]; }
  // Whether driving `output` to `level` now would call a watcher of one of its pins.
  bool heard(Signal output, bool level) const {
    for (PinId pin : output_pins_[static_cast<int>(output)]) {
      if (pins_.heard(pin, level)) return true;
    }
    return false;
  }
  bool sense(Signal input) const;
  std::optional<PinId> pin_of(Signal signal) const;
  // Called when the level an input senses changes (a pin edge, or a change of routing).
  int on_input(Signal input, std::function<void(bool level, Tick when)> fn);

  Pins& pins() { return pins_; }

 private:
  void update_routes();
  // Watches only the pins an input with listeners is routed to: a pin no one listens through
  // needs no call at its changes (and a delayed drive of it no event, see Pins).
  void watch_heard_pins();
  void update_port(int port);
  void update_pin(PinId pin);
  // Tells the input listeners of level changes; `changed` is the pin that moved, if one did.
  void notify_inputs(std::optional<PinId> changed, Tick when);

  Pins& pins_;
  std::array<PortConfig, kPortCount> ports_{};
  std::array<bool, kSignalCount> outputs_{};
  std::array<bool, kSignalCount> sensed_{};
  // Where each signal is routed, recomputed when a port is configured.
  std::array<std::optional<PinId>, kSignalCount> input_pin_{};
  std::array<std::vector<PinId>, kSignalCount> output_pins_{};
  std::vector<std::pair<Signal, std::function<void(bool, Tick)>>> input_listeners_;
  int watch_handle_ = 0;
};

}  // namespace velmor
