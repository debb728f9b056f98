// The wires of the board: the level of every pin of the Velmor's three ports, resolved from the
// chip's own driver, an external part on the board and the pin's pull resistor.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scheduler.hpp"
#include "core/time.hpp"

namespace velmor {

inline constexpr int kPortCount = 3;
inline constexpr int kPinsPerPort = 8;

// A pin by port and number: P1.3 is {1, 3}.
struct PinId {
  std::uint8_t port = 0;
  std::uint8_t pin = 0;
  friend bool operator==(PinId, PinId) = default;
};

std::string to_string(PinId pin);                    // "P1.3"
std::optional<PinId> parse_pin(std::string_view s);  // "P1.3" or "p1.3"; nullopt when malformed

// Level resolution, strongest first: the chip's driver (a GPIO output or a peripheral function),
// then an external driver (a part on the board), then the pull resistor when enabled. A pin
// nobody drives and without pull floats; it reads low.
// Every change of a resolved level is reported to the watchers at once, with the current tick.
class Pins {
 public:
  using Watcher = std::function<void(PinId, bool level, Tick when)>;

  explicit Pins(const Scheduler& clock);

  bool level(PinId pin) const;

  // Called on every level change of any pin; returns a handle for unwatch().
  int watch(Watcher fn);
  void unwatch(int handle);

  // The chip's driver of the pin; nullopt releases it (input, or a function that does not drive).
  void drive_chip(PinId pin, std::optional<bool> level);
  std::optional<bool> chip_drive(PinId pin) const;
  // A part on the board that drives the pin (the converter's SDO, the terminal's TX line).
  void drive_external(PinId pin, std::optional<bool> level);
  std::optional<bool> external_drive(PinId pin) const;
  // The pull resistor; the level it pulls to is fixed per pin (set_pull_level, high by default).
  void set_pull(PinId pin, bool enabled);
  void set_pull_level(PinId pin, bool high);

  Tick now() const { return clock_.now(); }

 private:
  struct Wire {
    std::optional<bool> chip;
    std::optional<bool> external;
    bool pull_enabled = false;
    bool pull_high = true;
    bool level = false;
  };
  Wire& wire(PinId pin);
  const Wire& wire(PinId pin) const;
  void resolve(PinId pin);

  const Scheduler& clock_;
  std::array<Wire, kPortCount * kPinsPerPort> wires_{};
  std::vector<std::pair<int, Watcher>> watchers_;
  int next_handle_ = 1;
  int notify_depth_ = 0;
};

}  // namespace velmor
