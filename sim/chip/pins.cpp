#include "chip/pins.hpp"

#include <algorithm>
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

Pins::Pins(Scheduler& clock) : clock_(clock) {}

Pins::~Pins() = default;

void Pins::no_such_pin(PinId pin) {
  throw std::out_of_range("no pin " + to_string(pin));
}

bool Pins::resolved_level(const Wire& w, std::optional<bool> external) {
  return w.chip ? *w.chip : external ? *external : w.pull_enabled && w.pull_high;
}

const Pins::DelayedDrive* Pins::due_drive(PinId pin) const {
  for (const DelayedDrive& d : delayed_) {
    if (d.pin == pin && d.at.tick < clock_.now()) return &d;
  }
  return nullptr;
}

bool Pins::level(PinId pin) const {
  // A delayed change whose tick is over counts even before apply_due_drives() has run.
  const Wire& w = wire(pin);
  if (const DelayedDrive* d = due_drive(pin)) return resolved_level(w, d->level);
  return w.level;
}

int Pins::add_watcher(Watcher fn, PinMask pins, std::optional<bool> only_to,
                      Reaction reacts_at_once) {
  const int handle = next_handle_++;
  watchers_.push_back({handle, std::move(fn), only_to, {}, std::move(reacts_at_once)});
  watchers_.back().hear(pins);
  rebuild_hearers();
  return handle;
}

void Pins::rebuild_hearers() {
  for (int i = 0; i < kPinCount; ++i) {
    const PinMask bit = PinMask{1} << i;
    for (int level = 0; level < 2; ++level) {
      std::vector<WatcherEntry*>& hearers = wires_[i].hearers[level];
      hearers.clear();
      for (WatcherEntry& entry : watchers_) {
        if (!entry.removed && (entry.hears[level] & bit)) hearers.push_back(&entry);
      }
    }
  }
  ++hearers_version_;
}

int Pins::watch(PinId pin, Watcher fn) {
  const PinMask bit = PinMask{1} << index(pin);  // refuses a pin the chip does not have
  hear_delayed_drives();
  return add_watcher(std::move(fn), bit);
}

int Pins::watch_changes_to(PinId pin, bool level, Watcher fn, Reaction reacts_at_once) {
  const PinMask bit = PinMask{1} << index(pin);
  hear_delayed_drives();
  return add_watcher(std::move(fn), bit, level, std::move(reacts_at_once));
}

bool Pins::heard(PinId pin, bool level) const {
  for (const WatcherEntry* entry : wire(pin).hearers[level]) {
    if (!entry->reacts_at_once || entry->reacts_at_once()) return true;
  }
  return false;
}

int Pins::watch(Watcher fn) {
  hear_delayed_drives();
  return add_watcher(std::move(fn), kAllPins);
}

void Pins::watch_only(int handle, PinMask pins) {
  hear_delayed_drives();
  for (WatcherEntry& entry : watchers_) {
    if (entry.handle == handle) entry.hear(pins & kAllPins);
  }
  rebuild_hearers();
}

void Pins::unwatch(int handle) {
  for (WatcherEntry& entry : watchers_) {
    if (entry.handle != handle) continue;
    entry.removed = true;  // erased lazily: a watcher may unwatch from its callback
    watcher_removed_ = true;
  }
  rebuild_hearers();
  if (notify_depth_ == 0) erase_removed_watchers();
}

void Pins::erase_removed_watchers() {
  if (!watcher_removed_) return;  // the hearers have left out the removed ones already
  watchers_.remove_if([](const WatcherEntry& entry) { return entry.removed; });
  watcher_removed_ = false;
}

// The delayed drives of an earlier tick come first, so that watchers hear changes in order.
void Pins::change_chip_drive(PinId pin, Wire& w, std::optional<bool> level) {
  apply_due_drives();
  w.chip = level;
  resolve(pin, w, clock_.now());
}

std::optional<bool> Pins::chip_drive(PinId pin) const {
  return wire(pin).chip;
}

void Pins::drive_external(PinId pin, std::optional<bool> level) {
  apply_due_drives();
  drop_pending(pin);
  Wire& w = wire(pin);
  w.external = level;
  resolve(pin, w, clock_.now());
}

void Pins::drive_external_after(PinId pin, std::optional<bool> level, std::uint32_t delay_ps) {
  if (delay_ps >= kPicosecondsPerTick) {
    throw std::invalid_argument("an output delay must be shorter than a tick");
  }
  const Wire& w = wire(pin);  // refuses a pin that does not exist now, not when the change is due
  apply_due_drives();
  if (!delayed_.empty()) drop_pending(pin);
  if (w.external == level) return;  // the part already drives the pin so: nothing is to change
  // In the order of their moments; after those made earlier for the same moment.
  const PinTime at{clock_.now(), delay_ps};
  if (delayed_.empty() || !(at < delayed_.back().at)) {
    delayed_.push_back({pin, level, at});  // as a rule the only one, or the latest
  } else {
    const auto later = std::upper_bound(delayed_.begin(), delayed_.end(), at,
                                        [](PinTime t, const DelayedDrive& d) { return t < d.at; });
    delayed_.insert(later, {pin, level, at});
  }
  if (heard(index(pin))) apply_on_time();
}

// A pin no watcher hears needs no event for its delayed change: level() counts it once its
// tick is over, and the next change of any pin applies it first (apply_due_drives).
bool Pins::heard(int i) const {
  return !wires_[i].hearers[0].empty() || !wires_[i].hearers[1].empty();
}

void Pins::apply_on_time() {
  if (!apply_timer_.pending()) apply_timer_.schedule_in(1);
}

// A watcher that starts to hear pins hears their delayed changes at their time: those due are
// applied before it hears anything, those of this tick get their event.
void Pins::hear_delayed_drives() {
  apply_due_drives();
  if (!delayed_.empty()) apply_on_time();
}

std::optional<bool> Pins::external_drive(PinId pin) const {
  if (const DelayedDrive* d = due_drive(pin)) return d->level;
  return wire(pin).external;
}

void Pins::set_pull(PinId pin, bool enabled) {
  Wire& w = wire(pin);
  if (w.pull_enabled == enabled) return;  // as in drive_chip
  apply_due_drives();
  w.pull_enabled = enabled;
  resolve(pin, w, clock_.now());
}

void Pins::set_pull_level(PinId pin, bool high) {
  apply_due_drives();
  Wire& w = wire(pin);
  w.pull_high = high;
  resolve(pin, w, clock_.now());
}

void Pins::drop_pending(PinId pin) {
  std::erase_if(delayed_, [pin](const DelayedDrive& d) { return d.pin == pin; });
}

// Applies the delayed drives of an earlier tick, in the order of their moments, before anything
// else changes a pin: so watchers get every change in time order.
void Pins::apply_delayed_drives() {
  apply_timer_.cancel();
  // Taken out first: a watcher may make delayed drives while these apply. Those are of this
  // tick, so a call from a watcher finds none due and leaves applying_ alone.
  std::swap(delayed_, applying_);
  for (const DelayedDrive& d : applying_) {
    Wire& w = wire(d.pin);
    w.external = d.level;
    resolve(d.pin, w, d.at);
  }
  applying_.clear();
}

void Pins::resolve(PinId pin, Wire& w, PinTime when) {
  const bool level = resolved_level(w, w.external);
  if (level == w.level) return;
  w.level = level;
  notify(pin, w, when);
}

void Pins::notify(PinId pin, const Wire& w, PinTime when) {
  // Index loop: a watcher may watch, unwatch or drive other pins from its callback.
  const bool level = w.level;
  const auto& hearers = w.hearers[level];
  ++notify_depth_;
  std::uint64_t version = hearers_version_;
  std::size_t i = 0;
  while (i < hearers.size()) {
    const WatcherEntry& entry = *hearers[i];
    entry.fn(pin, level, when);
    if (version == hearers_version_) {
      ++i;
      continue;
    }
    // The callback changed the watchers: go on with those added after this one.
    version = hearers_version_;
    i = 0;
    while (i < hearers.size() && hearers[i]->handle <= entry.handle) ++i;
  }
  if (--notify_depth_ == 0) erase_removed_watchers();
}

}  // namespace velmor
