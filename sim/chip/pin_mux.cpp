/*
 * Turns each port's register values into routes, pin drives and pulls, and carries pin level
 * changes back to the peripherals' inputs. A lookup by port, pin and function field decides who
 * owns a pin. Configuring a port rebuilds the routes first, then drives the changed pins, then
 * checks whether an input now senses another level. Edges arrive through one watch on the pins,
 * narrowed to those a listened-to input is routed to. The last level sensed per input is shared by
 * both paths, so listeners hear changes only.
 */
#include "chip/pin_mux.hpp"

#include <bit>

namespace velmor {
namespace {

// Gpio takes the drive from the port registers and Out from a peripheral's signal; None and In
// both leave the pin undriven by the chip.
enum class Route : std::uint8_t { None, Gpio, Out, In };

struct Function {
  Route route = Route::None;
  // Means something only for Out and In: None and Gpio entries carry this default too, so the
  // route must be tested before the signal is used.
  Signal signal = Signal::Spi0Miso;
};

constexpr Function kNone{};
constexpr Function kGpio{Route::Gpio};
constexpr Function out(Signal s) {
  return {Route::Out, s};
}
constexpr Function in(Signal s) {
  return {Route::In, s};
}

using PinFunctions = std::array<Function, 4>;  // by GPCON field value

// What each GPCON field value gives the pin; see the table in the header.
constexpr std::array<std::array<PinFunctions, kPinsPerPort>, kPortCount> kFunctions{{
    {{
        {kGpio, in(Signal::Spi1Miso), kNone, kNone},
        {kGpio, out(Signal::Spi1Sclk), kNone, in(Signal::UartRxd)},
        {kGpio, out(Signal::Spi1Mosi), kNone, out(Signal::UartTxd)},
        {kGpio, out(Signal::Spi1Cs), kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kGpio, in(Signal::UartRxd), kNone, kNone},
        {kNone, kGpio, out(Signal::UartTxd), kNone},
    }},
    {{
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, in(Signal::Spi0Miso), kNone},
        {kGpio, kNone, out(Signal::Spi0Sclk), kNone},
        {kGpio, kNone, out(Signal::Spi0Mosi), kNone},
        {kGpio, kNone, out(Signal::Spi0Cs), kNone},
    }},
    {{
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kGpio, kNone, kNone, kNone},
        {kNone, kNone, kNone, kNone},
        {kNone, kNone, kNone, kNone},
        {kGpio, kGpio, kGpio, kGpio},
        {kGpio, kGpio, kGpio, kGpio},
        {kGpio, kGpio, kGpio, kGpio},
    }},
}};

// Level an input sees where no pin carries it: a serial receiver sees an idle line.
constexpr bool idle_level(Signal s) {
  return s == Signal::UartRxd;
}

// Port 2's pins pull down, as its GPIN reset value (0x00) shows; ports 0 and 1 pull up (0xFF).
constexpr bool pulls_high(int port) {
  return port != 2;
}

const Function& function_of(const PortConfig& config, int port, int pin) {
  // Two bits per pin: with con 0x0800, pin 5 gives (0x0800 >> 10) & 3 = 2, which on port 1 is
  // Spi0Sclk. Port and pin are not range-checked here.
  unsigned field = (config.con >> (2 * pin)) & 3u;
  return kFunctions[port][pin][field];
}

}  // namespace

PinMux::PinMux(Pins& pins) : pins_(pins) {
  for (int port = 0; port < kPortCount; ++port) {
    for (int pin = 0; pin < kPinsPerPort; ++pin) {
      pins_.set_pull_level(PinId{std::uint8_t(port), std::uint8_t(pin)}, pulls_high(port));
    }
  }
  update_routes();
  for (int port = 0; port < kPortCount; ++port) update_port(port);
  // Taken after the pins are first driven and before the watch is set up, so later changes are
  // measured against the settled start levels.
  for (int s = 0; s < kSignalCount; ++s) sensed_[s] = sense(static_cast<Signal>(s));
  watch_handle_ =
      pins_.watch([this](PinId pin, bool, PinTime when) { notify_inputs(pin, when.tick); });
  // Repeated here because the call inside update_routes() came before the watch had its handle.
  watch_heard_pins();
}

PinMux::~PinMux() {
  // The watch callback captures this, so it must not outlive the object.
  pins_.unwatch(watch_handle_);
}

// Only the pins whose configuration changed are driven anew; the routes, and what the inputs
// sense through them, change only with a function field (GPCON).
void PinMux::configure(int port, const PortConfig& config) {
  // A copy, since the entry is overwritten next; at() throws for a bad port before anything has
  // changed.
  const PortConfig before = ports_.at(port);
  ports_[port] = config;
  const bool routes_changed = config.con != before.con;
  // Comes before any pin is driven: a drive can call back into notify_inputs(), which must find
  // the new routes.
  if (routes_changed) update_routes();
  unsigned changed_pins = (config.oen ^ before.oen) | (config.pul ^ before.pul) |
                          (config.oce ^ before.oce) | (config.out ^ before.out);
  if (routes_changed) {
    for (int pin = 0; pin < kPinsPerPort; ++pin) {
      // Folds a two-bit field into one bit per pin: con going from 0 to 0x0800 differs by 2 in pin
      // 5's field, so bit 5 is set.
      if (((config.con ^ before.con) >> (2 * pin)) & 3u) changed_pins |= 1u << pin;
    }
  }
  // Each round clears the lowest set bit: 0b100100 updates pin 2, then 0b100000 updates pin 5.
  for (; changed_pins != 0; changed_pins &= changed_pins - 1) {  // in pin order
    const int pin = std::countr_zero(changed_pins);
    update_pin(PinId{std::uint8_t(port), std::uint8_t(pin)});
  }
  if (routes_changed) notify_inputs(std::nullopt, pins_.now());  // an input may sense elsewhere
}

std::optional<PinId> PinMux::pin_of(Signal signal) const {
  const int s = static_cast<int>(signal);
  if (input_pin_[s]) return input_pin_[s];
  // An output may be on several pins; the lowest port and pin is reported, as the scan in
  // update_routes() runs in that order.
  if (!output_pins_[s].empty()) return output_pins_[s].front();
  return std::nullopt;
}

void PinMux::update_routes() {
  for (auto& pin : input_pin_) pin.reset();
  for (auto& pins : output_pins_) pins.clear();
  for (int port = 0; port < kPortCount; ++port) {
    for (int pin = 0; pin < kPinsPerPort; ++pin) {
      const Function& f = function_of(ports_[port], port, pin);
      const PinId id{std::uint8_t(port), std::uint8_t(pin)};
      const int s = static_cast<int>(f.signal);
      if (f.route == Route::In && !input_pin_[s]) {
        // With UartRxd selected on both P0.1 and P0.6, P0.1 is scanned first and wins.
        input_pin_[s] = id;  // the first one counts
      }
      if (f.route == Route::Out) output_pins_[s].push_back(id);
    }
  }
  watch_heard_pins();
}

// Depends on both the routes and the listeners, so it has to run again after either changes. An
// input without a pin adds nothing to the mask.
void PinMux::watch_heard_pins() {
  PinMask heard = 0;
  for (const auto& [input, fn] : input_listeners_) {
    if (const auto& pin = input_pin_[static_cast<int>(input)]) heard |= pin_bit(*pin);
  }
  pins_.watch_only(watch_handle_, heard);
}

bool PinMux::sense(Signal input) const {
  const std::optional<PinId>& pin = input_pin_[static_cast<int>(input)];
  return pin ? pins_.level(*pin) : idle_level(input);
}

int PinMux::on_input(Signal input, std::function<void(bool, Tick)> fn) {
  input_listeners_.emplace_back(input, std::move(fn));
  // What the input senses was not followed while no one listened to it.
  sensed_[static_cast<int>(input)] = sense(input);
  watch_heard_pins();
  // The index of the new entry; entries are only ever appended, so it stays valid.
  return static_cast<int>(input_listeners_.size()) - 1;
}

void PinMux::update_port(int port) {
  for (int pin = 0; pin < kPinsPerPort; ++pin) {
    update_pin(PinId{std::uint8_t(port), std::uint8_t(pin)});
  }
}

void PinMux::update_pin(PinId id) {
  const PortConfig& c = ports_[id.port];
  const Function& f = function_of(c, id.port, id.pin);
  const std::uint8_t bit = std::uint8_t(1u << id.pin);
  // Stays empty for a released pin, leaving its level to the pull or an outside driver.
  std::optional<bool> drive;
  if (f.route == Route::Gpio && (c.oen & bit)) {
    bool high = c.out & bit;
    if (!(high && (c.oce & bit))) drive = high;  // open circuit releases a high output
  } else if (f.route == Route::Out) {
    // The signal's level is remembered even while no pin carries it, so a pin switched to this
    // function shows the current level at once. The output enable plays no part here.
    drive = outputs_[static_cast<int>(f.signal)];
  }
  pins_.set_pull(id, c.pul & bit);
  pins_.drive_chip(id, drive);
}

void PinMux::notify_inputs(std::optional<PinId> changed, Tick when) {
  for (const auto& [input, fn] : input_listeners_) {
    const int s = static_cast<int>(input);
    // An empty `changed` means the routing moved, so every listened-to input is checked. An
    // unrouted input never matches a pin.
    if (changed && input_pin_[s] != changed) continue;
    const bool level = sense(input);
    if (level == sensed_[s]) continue;
    // Stored before the calls, and this also keeps a second listener of the same input from being
    // told twice: the first entry tells both, and at the second the level already matches.
    sensed_[s] = level;
    for (const auto& [other, other_fn] : input_listeners_) {
      if (other == input) other_fn(level, when);
    }
  }
}

}  // namespace velmor
