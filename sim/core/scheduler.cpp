#include "core/scheduler.hpp"

#include <algorithm>

namespace velmor {

namespace {
Scheduler::EventId make_id(std::uint32_t slot, std::uint32_t generation) {
  return (static_cast<Scheduler::EventId>(slot + 1) << 32) | generation;
}
}  // namespace

Scheduler::EventId Scheduler::schedule_at(Tick when, Callback fn) {
  if (when < now_) when = now_;
  std::uint32_t slot;
  if (free_slots_.empty()) {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    slot = free_slots_.back();
    free_slots_.pop_back();
  }
  slots_[slot].fn = std::move(fn);
  std::uint32_t generation = slots_[slot].generation;
  heap_.push_back({when, next_order_++, slot, generation});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
  return make_id(slot, generation);
}

void Scheduler::release(std::uint32_t slot) {
  slots_[slot].fn = nullptr;
  ++slots_[slot].generation;
  free_slots_.push_back(slot);
}

void Scheduler::pop_top() {
  std::pop_heap(heap_.begin(), heap_.end(), Later{});
  heap_.pop_back();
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
  if (slot >= slots_.size() || slots_[slot].generation != generation) return;
  release(slot);
  ++dead_entries_;
  drop_dead_top();
  // A queue of mostly cancelled events (a time-out pushed back again and again) is compacted,
  // so that the heap stays as small as the events in flight.
  if (dead_entries_ > 64 && dead_entries_ > heap_.size() / 2) {
    std::erase_if(heap_, [this](const Entry& e) { return !live(e); });
    std::make_heap(heap_.begin(), heap_.end(), Later{});
    dead_entries_ = 0;
  }
}

void Scheduler::advance_to(Tick when) {
  if (when > now_) now_ = when;
}

void Scheduler::run_due() {
  // Each event runs at its own time, so that what it schedules from now() does not drift
  // when the core's last instruction ended past it; then time is back where it was.
  Tick reached = now_;
  while (!heap_.empty() && heap_.front().when <= reached) {
    Entry due = heap_.front();
    pop_top();
    Callback fn = std::move(slots_[due.slot].fn);
    release(due.slot);
    drop_dead_top();
    now_ = due.when;
    fn();
    reached = std::max(reached, now_);  // an event may have moved time on
  }
  now_ = reached;
}

void Scheduler::clear() {
  heap_.clear();
  free_slots_.clear();
  for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
    slots_[slot].fn = nullptr;
    ++slots_[slot].generation;
    free_slots_.push_back(slot);
  }
  dead_entries_ = 0;
  now_ = 0;
}

}  // namespace velmor
