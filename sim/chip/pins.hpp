// The wires of the board: the level of every pin of the Velmor's three ports, resolved from the
// chip's own driver, an external part on the board and the pin's pull resistor.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <list>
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
inline constexpr int kPinCount = kPortCount * kPinsPerPort;

// A pin by port and number: P1.3 is {1, 3}.
struct PinId {
  std::uint8_t port = 0;
  std::uint8_t pin = 0;
  friend bool operator==(PinId, PinId) = default;
};

// A set of pins, bit port * kPinsPerPort + pin for each.
using PinMask = std::uint32_t;
inline constexpr PinMask kAllPins = (PinMask{1} << kPinCount) - 1;
constexpr PinMask pin_bit(PinId pin) {
  return PinMask{1} << (pin.port * kPinsPerPort + pin.pin);
}

// A moment on the wires, finer than a tick: a part's output delay puts an edge inside a tick.
inline constexpr std::uint32_t kPicosecondsPerTick = 62'500;
struct PinTime {
  constexpr PinTime(Tick t = 0, std::uint32_t picoseconds = 0) : tick(t), ps(picoseconds) {}
  Tick tick;
  std::uint32_t ps;  // after the start of the tick, 0 .. kPicosecondsPerTick - 1
  friend auto operator<=>(const PinTime&, const PinTime&) = default;
};

std::string to_string(PinId pin);                    // "P1.3"
std::optional<PinId> parse_pin(std::string_view s);  // "P1.3" or "p1.3"; nullopt when malformed

// Level resolution, strongest first: the chip's driver (a GPIO output or a peripheral function),
// then an external driver (a part on the board), then the pull resistor when enabled. A pin
// nobody drives and without pull floats; it reads low.
// Every change of a resolved level is reported to the watchers with its moment: a change made
// now at once, with the current tick; a delayed one when its tick is over, so that watchers see
// all changes in time order. A delayed change of a pin that no watcher hears takes no event:
// level() counts it when its tick is over, and it is applied before any later change.
class Pins {
 public:
  using Watcher = std::function<void(PinId, bool level, PinTime when)>;

  explicit Pins(Scheduler& clock);
  ~Pins();
  Pins(const Pins&) = delete;
  Pins& operator=(const Pins&) = delete;

  // The level now: a delayed change counts from the tick after the one it was made in.
  bool level(PinId pin) const;

  // Called on every level change of `pin`, or with watch(fn) of any pin; returns a handle for
  // unwatch(). The watchers of a change are called in the order they were added.
  int watch(PinId pin, Watcher fn);
  // The same for changes of `pin` to `level` only (a part that acts on one edge of a clock).
  // `reacts_at_once`, when given, tells whether what the watcher does could be seen before
  // the next device access (see heard()); without it, it could.
  using Reaction = std::function<bool()>;
  int watch_changes_to(PinId pin, bool level, Watcher fn, Reaction reacts_at_once = {});
  int watch(Watcher fn);
  // Whether a change of `pin` to `level` now would call a watcher whose reaction could be
  // seen at once. When none would, the change may be made late, at its own moment, before
  // anything could see it (Scheduler::Timer::Seen::ByAccess).
  bool heard(PinId pin, bool level) const;
  void unwatch(int handle);
  // Narrows a watcher added with watch(fn) to the pins in `pins`, or widens it again; it keeps
  // its place among the watchers of each pin. Takes effect at once, also from a callback.
  void watch_only(int handle, PinMask pins);

  // The chip's driver of the pin; nullopt releases it (input, or a function that does not drive).
  void drive_chip(PinId pin, std::optional<bool> level) {
    // Inline: a peripheral drives its lines at every clock edge, often to the level they have.
    // A call that changes nothing leaves the delayed drives to their own time: nothing changes
    // that they would have to come before.
    Wire& w = wire(pin);
    if (w.chip != level) change_chip_drive(pin, w, level);
  }
  std::optional<bool> chip_drive(PinId pin) const;
  // A part on the board that drives the pin (the converter's SDO, the terminal's TX line).
  void drive_external(PinId pin, std::optional<bool> level);
  std::optional<bool> external_drive(PinId pin) const;
  // The same, as a part's output does it: the level changes `delay_ps` (less than a tick) after
  // now. Until then the pin keeps its level, so whatever samples it in this tick sees the old
  // one, as a receiver sampling at the clock edge that made the change. A later drive of the
  // same pin within the tick replaces a change still pending.
  void drive_external_after(PinId pin, std::optional<bool> level, std::uint32_t delay_ps);
  // The pull resistor; the level it pulls to is fixed per pin (set_pull_level, high by default).
  void set_pull(PinId pin, bool enabled);
  void set_pull_level(PinId pin, bool high);

  Tick now() const { return clock_.now(); }

 private:
  struct WatcherEntry;
  struct Wire {
    std::optional<bool> chip;
    std::optional<bool> external;
    bool pull_enabled = false;
    bool pull_high = true;
    bool level = false;
    // The watchers that hear its changes to low ([0]) and to high ([1]), in the order they were
    // added (by handle), so that a change calls only those. Made anew from watchers_ when a
    // watcher comes, goes or hears other pins (rebuild_hearers).
    std::array<std::vector<WatcherEntry*>, 2> hearers;
  };
  struct DelayedDrive {
    PinId pin;
    std::optional<bool> level;
    PinTime at;
  };
  // Throws std::out_of_range for a pin the chip does not have.
  static int index(PinId pin) {
    if (pin.port >= kPortCount || pin.pin >= kPinsPerPort) no_such_pin(pin);
    return pin.port * kPinsPerPort + pin.pin;
  }
  Wire& wire(PinId pin) { return wires_[index(pin)]; }
  const Wire& wire(PinId pin) const { return wires_[index(pin)]; }
  [[noreturn]] static void no_such_pin(PinId pin);
  static bool resolved_level(const Wire& w, std::optional<bool> external);
  const DelayedDrive* due_drive(PinId pin) const;
  void apply_due_drives() {  // inline: as a rule none are due
    if (!delayed_.empty() && delayed_.front().at.tick < clock_.now()) apply_delayed_drives();
  }
  void apply_delayed_drives();
  void drop_pending(PinId pin);
  void change_chip_drive(PinId pin, Wire& w, std::optional<bool> level);
  bool heard(int i) const;  // some watcher hears pin index i
  void apply_on_time();     // the delayed drives get their event the tick after they were made
  void hear_delayed_drives();
  void resolve(PinId pin, Wire& w, PinTime when);
  void notify(PinId pin, const Wire& w, PinTime when);  // calls the hearers of its level
  int add_watcher(Watcher fn, PinMask pins, std::optional<bool> only_to = std::nullopt,
                  Reaction reacts_at_once = {});
  void erase_removed_watchers();
  void rebuild_hearers();

  Scheduler& clock_;
  std::array<Wire, kPinCount> wires_{};
  // All made in one tick, at most one a pin, in the order of their moments.
  std::vector<DelayedDrive> delayed_;
  std::vector<DelayedDrive> applying_;  // those of an earlier tick, while they are applied
  Scheduler::Timer apply_timer_{clock_, [this] { apply_due_drives(); }};
  struct WatcherEntry {
    int handle;
    Watcher fn;
    std::optional<bool> only_to;  // the one level it hears changes to, if it hears one only
    // The pins whose changes to low ([0]) and to high ([1]) it hears, of those it was added for.
    std::array<PinMask, 2> hears;
    void hear(PinMask pins) {
      hears = {only_to == true ? 0 : pins, only_to == false ? 0 : pins};
    }
    Reaction reacts_at_once;      // none: it does
    bool removed = false;
  };
  // A list: a watcher added or erased leaves the others, and the one being called, in place.
  std::list<WatcherEntry> watchers_;
  std::uint64_t hearers_version_ = 0;  // counts the times the wires' hearers were made anew
  bool watcher_removed_ = false;
  int next_handle_ = 1;
  int notify_depth_ = 0;
};

}  // namespace velmor
