// Guest errors: what the firmware does that the chip lets pass without a fault but that is
// almost always a mistake in the firmware (a byte written over one still waiting, a wrong key,
// a write to a read-only register). They change nothing; they are counted, and shown to
// whoever listens, the way QEMU's -d guest_errors shows them.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/time.hpp"

namespace velmor {

struct GuestError {
  Tick tick;
  std::uint32_t pc;        // of the instruction that made the access
  std::string_view block;  // "UART", "SCB"
  std::string_view reg;    // "COMTX", "AIRCR"
  std::string_view what;   // "write over a byte still waiting, which it replaces"
};

class GuestErrors {
 public:
  void report(const GuestError& e) {
    ++count_;
    for (const auto& fn : listeners_) fn(e);
  }
  std::uint64_t count() const { return count_; }
  void on_error(std::function<void(const GuestError&)> fn) { listeners_.push_back(std::move(fn)); }

 private:
  std::uint64_t count_ = 0;
  std::vector<std::function<void(const GuestError&)>> listeners_;
};

// Where a device model reports a guest error during a bus access; the bus adds the time, the
// code address and the register.
class GuestErrorSink {
 public:
  virtual ~GuestErrorSink() = default;
  virtual void guest_error(std::string_view what) = 0;
};

}  // namespace velmor
