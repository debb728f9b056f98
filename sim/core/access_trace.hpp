// The record of bus accesses that reached a device, the bit-band region or the SCS.
#pragma once
#include <functional>
#include <vector>

#include "core/machine.hpp"

namespace velmor {

class AccessTrace {
 public:
  void record(const BusAccess& access) {
    if (recording_) entries_.push_back(access);
    for (auto& observer : observers_) observer(access);
  }
  // Whether an access would be kept or seen: a device access builds its entry only then.
  bool wanted() const { return recording_ || !observers_.empty(); }
  void set_recording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  const std::vector<BusAccess>& entries() const { return entries_; }
  std::vector<BusAccess>& entries() { return entries_; }
  void clear() { entries_.clear(); }
  void add_observer(std::function<void(const BusAccess&)> fn) {
    observers_.push_back(std::move(fn));
  }

 private:
  bool recording_ = false;  // kept only when a test or a tool asks for the record
  std::vector<BusAccess> entries_;
  std::vector<std::function<void(const BusAccess&)>> observers_;
};

}  // namespace velmor
