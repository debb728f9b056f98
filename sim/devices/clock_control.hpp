// Clock control (QEL_CLKCTL_TypeDef at 0x40002000).
//
// All clocks come from the 16 MHz internal oscillator; the other sources that CLKMUX names are
// not modelled and selecting them changes nothing. The core clock is the oscillator divided by
// 2^CD (CLKCON0), so one instruction takes 2^CD ticks. The SPI0, SPI1 and UART clocks are the
// oscillator divided by their CLKCON1 codes (2^code), independently of CD; CLKSYSDIV's DIV2EN
// halves the UART clock once more. A set CLKDIS bit stops that peripheral's clock: its registers
// still read and write, but it runs nothing (no transfer, no frame, no bit) until the bit is
// cleared. XOSCCON holds what was written; the crystal oscillator is not modelled.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/device.hpp"
#include "regmap/registers.hpp"

namespace velmor {

// Each clock by its CLKDIS bit.
enum class PeripheralClock : std::uint8_t {
  Spi0 = reg::CLKDIS_DISSPI0CLK_POS,
  Spi1 = reg::CLKDIS_DISSPI1CLK_POS,
  I2c = reg::CLKDIS_DISI2CCLK_POS,
  Uart = reg::CLKDIS_DISUARTCLK_POS,
  Pwm = reg::CLKDIS_DISPWMCLK_POS,
  Timer0 = reg::CLKDIS_DIST0CLK_POS,
  Timer1 = reg::CLKDIS_DIST1CLK_POS,
  Dac = reg::CLKDIS_DISDACCLK_POS,
  Dma = reg::CLKDIS_DISDMACLK_POS,
  Adc = reg::CLKDIS_DISADCCLK_POS,
};

// What clock control's registers hold; reset() assigns the reset values (clock_control.cpp).
struct ClockRegisters {
  std::uint16_t clkcon0;
  std::uint16_t clkcon1;
  std::uint16_t clkdis;
  std::uint8_t xosccon;
  std::uint16_t clksysdiv;
};

class ClockControl : public Device {
 public:
  ClockControl();

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, unsigned width, std::uint32_t value) override;
  void reset() override;

  // Told the instruction length in ticks (2^CD) at every change of CD and at reset.
  void on_core_clock(std::function<void(unsigned ticks_per_instruction)> fn);
  // Told after every write that may change a peripheral clock (dividers, gating).
  void on_change(std::function<void()> fn);

  unsigned core_divider() const;  // 2^CD
  // Length of one period of a peripheral clock in oscillator ticks (the clock's divider).
  unsigned spi_divider(int spi) const;  // 2^SPInCD
  unsigned uart_divider() const;        // 2^UARTCD, doubled by DIV2EN
  bool running(PeripheralClock clock) const;

  std::uint16_t clkcon0() const { return regs_.clkcon0; }
  std::uint16_t clkcon1() const { return regs_.clkcon1; }
  std::uint16_t clkdis() const { return regs_.clkdis; }
  std::uint16_t clksysdiv() const { return regs_.clksysdiv; }

 private:
  void changed(bool core);

  ClockRegisters regs_;
  std::vector<std::function<void(unsigned)>> core_listeners_;
  std::vector<std::function<void()>> change_listeners_;
};

}  // namespace velmor
