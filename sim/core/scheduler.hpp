// The event queue on which device models schedule work at a tick of simulated time.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/time.hpp"

namespace velmor {

class Scheduler {
 public:
  using EventId = std::uint64_t;
  using Callback = std::function<void()>;

  Tick now() const { return now_; }

  // Events at the same tick fire in the order they were scheduled.
  EventId schedule_at(Tick when, Callback fn);
  EventId schedule_in(Tick delay, Callback fn) { return schedule_at(now_ + delay, std::move(fn)); }
  // Cancelling an event that has fired or was cancelled already is harmless.
  void cancel(EventId id);

  std::optional<Tick> next_event() const;
  // Moves time forward to `when` (never backwards) without firing anything.
  void advance_to(Tick when);
  // Fires every event due at or before now(), including those that due events schedule for now.
  // While an event runs, now() is the time it was due.
  void run_due();
  // Drops every pending event and sets time back to 0.
  void clear();

 private:
  Tick now_ = 0;
  EventId next_id_ = 1;
  // Keyed by (tick, id): ordered by time, then by scheduling order.
  std::map<std::pair<Tick, EventId>, Callback> events_;
  std::map<EventId, Tick> when_of_;
};

}  // namespace velmor
