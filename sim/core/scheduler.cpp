#include "core/scheduler.hpp"

#include <algorithm>

namespace velmor {

namespace {
Scheduler::EventId make_id(std::uint32_t slot, std::uint32_t generation) {
  return (static_cast<Scheduler::EventId>(slot + 1) << 32) | generation;
}
}  // namespace

std::uint32_t Scheduler::take_slot() {
  if (free_slots_.empty()) {
    slots_.emplace_back();
    return static_cast<std::uint32_t>(slots_.size() - 1);
  }
  const std::uint32_t slot = free_slots_.back();
  free_slots_.pop_back();
  return slot;
}

// The new entry rises from the bottom of the heap while its parent is later.
void Scheduler::push(Tick when, std::uint32_t slot) {
  const Entry e{std::max(when, now_), next_order_++, slot, slots_[slot].generation};
  std::size_t i = heap_.size();
  heap_.emplace_back();
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!later(heap_[parent], e)) break;
    heap_[i] = heap_[parent];
    i = parent;
  }
  heap_[i] = e;
}

Scheduler::EventId Scheduler::schedule_at(Tick when, Callback fn) {
  const std::uint32_t slot = take_slot();
  slots_[slot].fn.swap(fn);  // the slot's is empty: nothing to destroy
  push(when, slot);
  return make_id(slot, slots_[slot].generation);
}

// The slot's callback has been taken out or cleared.
void Scheduler::release(std::uint32_t slot) {
  ++slots_[slot].generation;
  free_slots_.push_back(slot);
}

// Makes the slot's pending event a dead entry.
void Scheduler::kill(std::uint32_t slot) {
  ++slots_[slot].generation;
  ++dead_entries_;
  drop_dead_top();
  // A queue of mostly cancelled events (a time-out pushed back again and again) is compacted,
  // so that the heap stays as small as the events in flight.
  if (dead_entries_ > 64 && dead_entries_ > heap_.size() / 2) {
    std::erase_if(heap_, [this](const Entry& e) { return !live(e); });
    std::make_heap(heap_.begin(), heap_.end(), later);
    dead_entries_ = 0;
  }
}

// The last entry sinks from the top in the place of the one taken, stopping as soon as it is in
// order (std::pop_heap always goes down to a leaf and back up).
void Scheduler::pop_top() {
  const Entry last = heap_.back();
  heap_.pop_back();
  if (!heap_.empty()) sink_from_top(last);
}

// Puts `e` in the place of the top entry and lets it sink.
void Scheduler::sink_from_top(const Entry& e) {
  const std::size_t n = heap_.size();
  std::size_t i = 0;
  for (;;) {
    std::size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && later(heap_[child], heap_[child + 1])) ++child;
    if (!later(e, heap_[child])) break;
    heap_[i] = heap_[child];
    i = child;
  }
  heap_[i] = e;
}

void Scheduler::drop_dead_top() {
  while (dead_entries_ > 0 && !live(heap_.front())) {  // while one is dead, the heap has it
    pop_top();
    --dead_entries_;
  }
}

void Scheduler::cancel(EventId id) {
  if (id == 0) return;
  auto slot = static_cast<std::uint32_t>((id >> 32) - 1);
  auto generation = static_cast<std::uint32_t>(id);
  if (slot >= slots_.size() || slots_[slot].generation != generation || slots_[slot].timer) return;
  slots_[slot].fn = nullptr;
  free_slots_.push_back(slot);
  kill(slot);
}

bool Scheduler::quiet_first(Tick reached) const {
  if (quiet_.empty() || quiet_.front().when > reached) return false;
  if (heap_.empty() || heap_.front().when > reached) return true;
  const QuietEntry& q = quiet_.front();
  const Entry& e = heap_.front();
  return q.when != e.when ? q.when < e.when : q.order < e.order;
}

void Scheduler::fire_first_quiet() {
  const QuietEntry due = quiet_.front();
  quiet_.erase(quiet_.begin());
  fire(*due.timer, due.when);
}

void Scheduler::fire_quiet() {
  Tick reached = now_;
  while (quiet_first(reached)) {
    fire_first_quiet();
    reached = std::max(reached, now_);
  }
  now_ = reached;
}

void Scheduler::add_quiet(Timer& timer, Tick when) {
  const QuietEntry e{std::max(when, now_), next_order_++, &timer};
  const auto later = std::upper_bound(
      quiet_.begin(), quiet_.end(), e, [](const QuietEntry& a, const QuietEntry& b) {
        return a.when != b.when ? a.when < b.when : a.order < b.order;
      });
  quiet_.insert(later, e);
}

void Scheduler::drop_quiet(const Timer& timer) {
  std::erase_if(quiet_, [&timer](const QuietEntry& e) { return e.timer == &timer; });
}

void Scheduler::fire_due() {
  // Each event runs at its own time, so that what it schedules from now() does not drift
  // when the core's last instruction ended past it; then time is back where it was.
  Tick reached = now_;
  for (;;) {
    if (quiet_first(reached)) {
      fire_first_quiet();
      reached = std::max(reached, now_);
      continue;
    }
    if (heap_.empty() || heap_.front().when > reached) break;
    const Entry due = heap_.front();
    Slot& slot = slots_[due.slot];
    if (Timer* timer = slot.timer) {
      fire_timer(*timer, due.when);
    } else {
      pop_top();
      Callback fn;
      fn.swap(slot.fn);
      release(due.slot);
      drop_dead_top();
      now_ = due.when;
      fn();
    }
    reached = std::max(reached, now_);  // an event may have moved time on
  }
  now_ = reached;
}

void Scheduler::fire_timer(Timer& timer, Tick when) {
  pop_top();
  drop_dead_top();
  fire(timer, when);
}

// The timer's entry is already out of the queue, so that the callback finds the queue as it is
// (the next event first) and may schedule the timer again in any way.
void Scheduler::fire(Timer& timer, Tick when) {
  timer.pending_ = false;
  now_ = when;
  timer.fn_();  // where the timer keeps it, which a slot added meanwhile does not move
}

void Scheduler::clear() {
  heap_.clear();
  quiet_.clear();
  free_slots_.clear();
  for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
    ++slots_[slot].generation;
    if (Timer* timer = slots_[slot].timer) {
      timer->pending_ = false;
      continue;  // the timer still holds its slot
    }
    slots_[slot].fn = nullptr;
    free_slots_.push_back(slot);
  }
  dead_entries_ = 0;
  now_ = 0;
}

// ---- Timer ---------------------------------------------------------------------------------

Scheduler::Timer::Timer(Scheduler& scheduler, Callback fn, Seen seen)
    : scheduler_(scheduler),
      fn_(std::move(fn)),
      slot_(scheduler.take_slot()),
      quiet_(seen == Seen::ByAccess) {
  scheduler_.slots_[slot_].timer = this;
}

Scheduler::Timer::~Timer() {
  cancel();
  scheduler_.slots_[slot_].timer = nullptr;
  scheduler_.release(slot_);
}

void Scheduler::Timer::schedule_at(Tick when) {
  cancel();
  pending_ = true;
  if (quiet_) {
    scheduler_.add_quiet(*this, when);
  } else {
    scheduler_.push(when, slot_);
  }
}

void Scheduler::Timer::cancel() {
  if (!pending_) return;
  pending_ = false;
  if (quiet_) {
    scheduler_.drop_quiet(*this);
    return;
  }
  scheduler_.kill(slot_);
}

}  // namespace velmor
