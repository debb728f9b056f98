// What the bus sees of a memory-mapped peripheral model.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/guest_errors.hpp"

namespace velmor {

// A device occupies a window of the peripheral region. The bus checks every access against
// the device's register map first (see regmap/register_map.hpp): a device is only called for
// an offset where a register starts and with that register's width, so a model need not
// check either. Widths are in bytes: 1, 2 or 4.
class Device {
 public:
  virtual ~Device() = default;

  virtual std::uint32_t read(std::uint32_t offset, unsigned width) = 0;
  virtual void write(std::uint32_t offset, unsigned width, std::uint32_t value) = 0;
  // What a debugger or test sees: the register's value without the side effects of a bus
  // read (no clear-on-read, no FIFO pop). Defaults to read() for models without such effects.
  virtual std::uint32_t peek(std::uint32_t offset, unsigned width) { return read(offset, width); }
  // Chip reset: every register back to its reset value, every pending event dropped.
  virtual void reset() = 0;

  // The bus that maps the device hears its guest errors.
  void report_guest_errors_to(GuestErrorSink& sink) { guest_errors_ = &sink; }

 protected:
  // A guest error in the access being served (see core/guest_errors.hpp); `what` is a literal.
  void guest_error(std::string_view what) const {
    if (guest_errors_) guest_errors_->guest_error(what);
  }

 private:
  GuestErrorSink* guest_errors_ = nullptr;
};

// Where a device raises its interrupt request: the NVIC. Level-sensitive, as on the core:
// the line stays pending while the device holds it high.
class InterruptSink {
 public:
  virtual ~InterruptSink() = default;
  virtual void set_irq_level(int irq, bool high) = 0;
};

// Why the chip restarted. Devices that can reset the chip (the watchdog) ask the board.
enum class ResetCause { PowerOn, External, Watchdog };

class ResetSink {
 public:
  virtual ~ResetSink() = default;
  // Takes effect at the next instruction boundary.
  virtual void request_reset(ResetCause cause) = 0;
};

}  // namespace velmor
