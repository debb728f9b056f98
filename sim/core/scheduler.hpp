// The event queue on which device models schedule work at a tick of simulated time.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/time.hpp"

namespace velmor {

// A binary heap in one vector, with the callbacks in a pool of reusable slots: scheduling and
// firing allocate nothing once the pool has grown to the number of events in flight (a callback
// that captures more than a pointer or two may still allocate inside std::function).
class Scheduler {
 public:
  using EventId = std::uint64_t;  // never 0, so 0 can mean "no event"
  using Callback = std::function<void()>;
  class Timer;

  Tick now() const { return now_; }

  // Events at the same tick fire in the order they were scheduled. A time before now() is
  // taken as now(): the event fires at now(), after those already due then, and time never
  // goes backwards for it.
  EventId schedule_at(Tick when, Callback fn);
  EventId schedule_in(Tick delay, Callback fn) { return schedule_at(now_ + delay, std::move(fn)); }
  // Cancelling an event that has fired or was cancelled already is harmless.
  void cancel(EventId id);

  std::optional<Tick> next_event() const {
    if (quiet_.empty()) return next_loud_event();
    if (heap_.empty()) return quiet_.front().when;
    return std::min(heap_.front().when, quiet_.front().when);
  }
  // The next event the core may notice without a device access: a slice of the core ends at
  // it. A quiet timer's events (Timer::Seen::ByAccess) run late, before the access that could
  // see them (fire_quiet_due).
  std::optional<Tick> next_loud_event() const {
    if (heap_.empty()) return std::nullopt;
    return heap_.front().when;
  }
  // Fires the quiet events due at or before now(), in order, up to the first event due that
  // is not quiet. Inline: most calls find none due.
  void fire_quiet_due() {
    if (!quiet_.empty() && quiet_.front().when <= now_) fire_quiet();
  }
  // Moves time forward to `when` (never backwards) without firing anything.
  void advance_to(Tick when) {
    if (when > now_) now_ = when;
  }
  // Fires every event due at or before now(), including those that due events schedule for now.
  // While an event runs, now() is the time it was due. Inline: most calls find none due.
  void run_due() {
    if ((!heap_.empty() && heap_.front().when <= now_) ||
        (!quiet_.empty() && quiet_.front().when <= now_)) {
      fire_due();
    }
  }
  // Drops every pending event and sets time back to 0. Not from an event.
  void clear();

 private:
  struct Slot {
    Callback fn;
    Timer* timer = nullptr;        // the timer that keeps the slot, which holds the callback
    std::uint32_t generation = 0;  // bumped when its event is cancelled, or fires from the pool
  };
  struct Entry {
    Tick when;
    std::uint64_t order;  // scheduling order, for events due at the same tick
    std::uint32_t slot;
    std::uint32_t generation;
  };
  static bool later(const Entry& a, const Entry& b) {
    return a.when > b.when || (a.when == b.when && a.order > b.order);
  }
  // A quiet timer's pending event, outside the heap: few are ever pending at once.
  struct QuietEntry {
    Tick when;
    std::uint64_t order;
    Timer* timer;
  };
  bool live(const Entry& e) const { return slots_[e.slot].generation == e.generation; }
  void fire_due();
  // True when the first quiet event comes before every due event of the heap.
  bool quiet_first(Tick reached) const;
  void fire_quiet();
  void fire_first_quiet();
  void add_quiet(Timer& timer, Tick when);
  void drop_quiet(const Timer& timer);
  void fire_timer(Timer& timer, Tick when);
  void fire(Timer& timer, Tick when);
  std::uint32_t take_slot();
  void push(Tick when, std::uint32_t slot);
  void release(std::uint32_t slot);
  void kill(std::uint32_t slot);
  void pop_top();
  void sink_from_top(const Entry& e);
  void drop_dead_top();

  Tick now_ = 0;
  std::uint64_t next_order_ = 0;
  std::vector<Entry> heap_;  // the top is always a live event
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::size_t dead_entries_ = 0;   // cancelled events still in the heap
  std::vector<QuietEntry> quiet_;  // in the order they fire
};

// An event a device schedules again and again with the same callback (the next bit on a line,
// the next clock edge): the timer keeps its callback and a slot of the scheduler for good, so
// scheduling stores no function and firing moves none. Its events are ordered with all others as
// schedule_at()'s are. At most one is pending: scheduling again replaces it. The timer must
// outlive its callback's run.
class Scheduler::Timer {
 public:
  // How the core can see what the callback does. AtOnce: in any way, so a slice of the core
  // ends at the event. ByAccess: only through a device access (it moves pins that no one hears,
  // say), so the event may run late, at its own tick, before the next access or the slice's end.
  enum class Seen { AtOnce, ByAccess };
  Timer(Scheduler& scheduler, Callback fn, Seen seen = Seen::AtOnce);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void schedule_at(Tick when);
  void schedule_in(Tick delay) { schedule_at(scheduler_.now() + delay); }
  void cancel();
  bool pending() const { return pending_; }

 private:
  friend class Scheduler;
  Scheduler& scheduler_;
  const Callback fn_;
  const std::uint32_t slot_;
  const bool quiet_;
  bool pending_ = false;
};

}  // namespace velmor
