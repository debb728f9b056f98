#include "chip/pins.hpp"

#include <cctype>
#include <stdexcept>

namespace velmor {

std::string to_string(PinId pin) {
  return "P" + std::to_string(pin.port) + "." + std::to_string(pin.pin);
}

std::optional<PinId> parse_pin(std::string_view s) {
  if (s.size() != 4 || std::toupper(static_cast<unsigned char>(s[0])) != 'P' || s[2] != '.') {
    return std::nullopt;
  }
  int port = s[1] - '0';
  int pin = s[3] - '0';
  if (port < 0 || port >= kPortCount || pin < 0 || pin >= kPinsPerPort) return std::nullopt;
  return PinId{static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(pin)};
}

Pins::Pins(const Scheduler& clock) : clock_(clock) {}

Pins::Wire& Pins::wire(PinId pin) {
  if (pin.port >= kPortCount || pin.pin >= kPinsPerPort) {
    throw std::out_of_range("no pin " + to_string(pin));
  }
  return wires_[pin.port * kPinsPerPort + pin.pin];
}

const Pins::Wire& Pins::wire(PinId pin) const {
  return const_cast<Pins*>(this)->wire(pin);
}

bool Pins::level(PinId pin) const {
  return wire(pin).level;
}

int Pins::watch(Watcher fn) {
  int handle = next_handle_++;
  watchers_.emplace_back(handle, std::move(fn));
  return handle;
}

void Pins::unwatch(int handle) {
  for (auto& [h, fn] : watchers_) {
    if (h == handle) fn = nullptr;  // erased lazily: a watcher may unwatch from its callback
  }
}

void Pins::drive_chip(PinId pin, std::optional<bool> level) {
  wire(pin).chip = level;
  resolve(pin);
}

std::optional<bool> Pins::chip_drive(PinId pin) const {
  return wire(pin).chip;
}

void Pins::drive_external(PinId pin, std::optional<bool> level) {
  wire(pin).external = level;
  resolve(pin);
}

std::optional<bool> Pins::external_drive(PinId pin) const {
  return wire(pin).external;
}

void Pins::set_pull(PinId pin, bool enabled) {
  wire(pin).pull_enabled = enabled;
  resolve(pin);
}

void Pins::set_pull_level(PinId pin, bool high) {
  wire(pin).pull_high = high;
  resolve(pin);
}

void Pins::resolve(PinId pin) {
  Wire& w = wire(pin);
  bool level = w.chip ? *w.chip : w.external ? *w.external : w.pull_enabled && w.pull_high;
  if (level == w.level) return;
  w.level = level;
  Tick when = clock_.now();
  // Index loop over copies: a watcher may watch, unwatch or drive other pins from its callback.
  ++notify_depth_;
  for (std::size_t i = 0; i < watchers_.size(); ++i) {
    if (watchers_[i].second) {
      Watcher fn = watchers_[i].second;
      fn(pin, level, when);
    }
  }
  if (--notify_depth_ == 0) {
    std::erase_if(watchers_, [](const auto& entry) { return !entry.second; });
  }
}

}  // namespace velmor
