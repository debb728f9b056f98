// The Velmor board: the core with its peripherals mapped at their addresses, the pins, the
// Korlith converter on port 1 and SPI0, and a serial terminal on the UART lines.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "board/korlith.hpp"
#include "chip/pins.hpp"
#include "board/serial_terminal.hpp"
#include "core/machine.hpp"
#include "devices/clock_control.hpp"
#include "devices/gpio.hpp"
#include "chip/pin_mux.hpp"
#include "devices/spi.hpp"
#include "devices/uart.hpp"
#include "devices/watchdog.hpp"

namespace velmor {

class Board {
 public:
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  Machine& machine() { return machine_; }
  // Loads the ELF (throws ElfError with a one-line message) and applies a power-on reset.
  void load_firmware(const std::string& elf);
  // Resets the chip: every device to its reset values, the core from its vector table.
  // The converter and the terminal are parts of the board and keep running.
  void reset(ResetCause cause);

  Pins& pins() { return pins_; }
  PinMux& pin_mux() { return mux_; }
  Korlith& converter() { return converter_; }
  SerialTerminal& terminal() { return terminal_; }

  // "GP0", "GP1", "GP2", "SPI0", "SPI1", "UART", "CLKCTL", "WDT"; nullptr for another name.
  Device* device(std::string_view peripheral);
  Gpio& gpio(int port) { return *gpio_.at(port); }
  Spi& spi(int n) { return *spi_.at(n); }
  Uart& uart() { return uart_; }
  ClockControl& clock_control() { return clock_; }
  Watchdog& watchdog() { return watchdog_; }

 private:
  Machine machine_;
  Pins pins_;
  PinMux mux_;
  ClockControl clock_;
  std::array<std::unique_ptr<Gpio>, kPortCount> gpio_;
  std::array<std::unique_ptr<Spi>, 2> spi_;
  Uart uart_;
  Watchdog watchdog_;
  Korlith converter_;
  SerialTerminal terminal_;
};

}  // namespace velmor
