#include "core/scheduler.hpp"

#include <algorithm>

namespace velmor {

Scheduler::EventId Scheduler::schedule_at(Tick when, Callback fn) {
  if (when < now_) when = now_;
  EventId id = next_id_++;
  events_.emplace(std::pair{when, id}, std::move(fn));
  when_of_.emplace(id, when);
  return id;
}

void Scheduler::cancel(EventId id) {
  auto it = when_of_.find(id);
  if (it == when_of_.end()) return;
  events_.erase({it->second, id});
  when_of_.erase(it);
}

std::optional<Tick> Scheduler::next_event() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first.first;
}

void Scheduler::advance_to(Tick when) {
  if (when > now_) now_ = when;
}

void Scheduler::run_due() {
  // Each event runs at its own time, so that what it schedules from now() does not drift
  // when the core's last instruction ended past it; then time is back where it was.
  Tick reached = now_;
  while (!events_.empty() && events_.begin()->first.first <= reached) {
    auto node = events_.extract(events_.begin());
    when_of_.erase(node.key().second);
    now_ = node.key().first;
    node.mapped()();
    reached = std::max(reached, now_);  // an event may have moved time on
  }
  now_ = reached;
}

void Scheduler::clear() {
  events_.clear();
  when_of_.clear();
  now_ = 0;
}

}  // namespace velmor
