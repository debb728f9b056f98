/*
 * Assembles the simulated board: the constructor connects the devices to one shared machine,
 * scheduler and pin set, then maps each at the address range the register map gives for its name.
 * Loading and resetting are passed on to the machine, and device() finds a peripheral by name.
 */
#include "board/board.hpp"

#include <stdexcept>

#include "regmap/register_map.hpp"

namespace velmor {
namespace {

// A missing name is a mistake in the program, not in user input, hence the logic_error.
const regmap::Peripheral& peripheral(std::string_view name) {
  const regmap::Peripheral* p = regmap::find_peripheral(name);
  if (!p) throw std::logic_error("register map has no peripheral " + std::string(name));
  return *p;
}

}  // namespace

// Members are built in the order the class declares them: machine_ first, since others take its
// scheduler, and mux_ and clock_ before uart_, which receives both.
Board::Board()
    : pins_(machine_.scheduler()),
      mux_(pins_),
      uart_(machine_.scheduler(), machine_, mux_, clock_),
      watchdog_(machine_.scheduler(), machine_, machine_),
      converter_(pins_, machine_.scheduler()),
      terminal_(pins_, machine_.scheduler()) {
  for (int port = 0; port < kPortCount; ++port) gpio_[port] = std::make_unique<Gpio>(port, mux_);
  for (int n = 0; n < 2; ++n) {
    spi_[n] = std::make_unique<Spi>(n, machine_.scheduler(), machine_, mux_, clock_);
  }
  // Also at every reset: the clock model's reset tells the core what CD gives again.
  clock_.on_core_clock([this](unsigned ticks) { machine_.set_ticks_per_instruction(ticks); });

  for (int port = 0; port < kPortCount; ++port) {
    machine_.map_device(peripheral("GP" + std::to_string(port)), *gpio_[port]);
  }
  machine_.map_device(peripheral("SPI0"), *spi_[0]);
  machine_.map_device(peripheral("SPI1"), *spi_[1]);
  machine_.map_device(peripheral("UART"), uart_);
  machine_.map_device(peripheral("CLKCTL"), clock_);
  machine_.map_device(peripheral("WDT"), watchdog_);
}

Board::~Board() = default;

void Board::load_firmware(const std::string& elf) {
  machine_.load_elf(elf);
  // Must follow the load, so that the core starts from the new image's vector table. If loading
  // throws, no reset is made.
  machine_.reset(ResetCause::PowerOn);
}

void Board::reset(ResetCause cause) {
  machine_.reset(cause);
}

// Names are matched exactly, including case. The board keeps ownership of the device returned.
Device* Board::device(std::string_view name) {
  if (name == "GP0") return gpio_[0].get();
  if (name == "GP1") return gpio_[1].get();
  if (name == "GP2") return gpio_[2].get();
  if (name == "SPI0") return spi_[0].get();
  if (name == "SPI1") return spi_[1].get();
  if (name == "UART") return &uart_;
  if (name == "CLKCTL") return &clock_;
  if (name == "WDT") return &watchdog_;
  return nullptr;
}

}  // namespace velmor
