// Exception state of the Cortex-M3: pending, active and enabled bits, priorities, and the
// choice of the exception to take next. The registers that expose it live in scs.hpp.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace velmor {

inline constexpr int kDeviceIrqCount = 40;
inline constexpr int kFirstIrq = 16;  // exception number of IRQ 0
inline constexpr int kExceptionCount = kFirstIrq + kDeviceIrqCount;
static_assert(kExceptionCount <= 64, "exception state is kept in 64-bit masks");
inline constexpr int kPriorityBits = 3;  // implemented bits of each priority
inline constexpr std::uint8_t kPriorityMask = 0xE0;

enum Exception : int {
  kReset = 1,
  kNmi = 2,
  kHardFault = 3,
  kMemManage = 4,
  kBusFault = 5,
  kUsageFault = 6,
  kSvCall = 11,
  kDebugMonitor = 12,
  kPendSv = 14,
  kSysTick = 15,
};

// "HardFault", "SysTick", "IRQ 17"; "Thread mode" for 0, the IPSR of no exception.
const char* exception_name(int exception);

// Masks that the core's system registers add to the priority of the active exceptions.
struct PriorityMasks {
  bool primask = false;
  bool faultmask = false;
  std::uint8_t basepri = 0;
};

class Nvic {
 public:
  // Thread mode runs at a priority below every exception.
  static constexpr int kThreadPriority = 256;

  void reset();

  // Level-sensitive device line: pending while high and the interrupt is not active; a rise
  // also latches the pending state, which stays when the line falls before the handler runs.
  void set_line(int irq, bool high);
  bool line(int irq) const { return lines_ >> (kFirstIrq + irq) & 1; }

  bool enabled(int exception) const;
  void set_enabled(int exception, bool on);
  bool pending(int exception) const;
  void set_pending(int exception);
  void clear_pending(int exception);
  bool active(int exception) const { return active_ >> exception & 1; }
  int active_count() const;

  // Reset -3, NMI -2, HardFault -1, the rest 0..255 as configured (low bits read as zero).
  int priority(int exception) const;
  void set_priority(int exception, std::uint8_t value);
  std::uint8_t priority_byte(int exception) const { return priority_[exception]; }
  void set_priority_group(unsigned prigroup) { prigroup_ = prigroup & 7; }
  unsigned priority_group() const { return prigroup_; }

  // The priority the core runs at with the given masks, from the active exceptions.
  int execution_priority(const PriorityMasks& masks) const;
  // The pending, enabled exception with the highest priority, or none (asked before every
  // instruction slice and idle skip, so the common answer is inline, whatever else the
  // compiler inlines around it).
  [[gnu::always_inline]] std::optional<int> highest_pending() const {
    const std::uint64_t waiting = pending_mask() & enabled_;
    if (waiting == 0) return std::nullopt;
    return highest_of(waiting);
  }
  // Whether that exception preempts code running at `current`.
  bool preempts(int exception, int current) const;

  void activate(int exception);    // exception entry
  void deactivate(int exception);  // exception return

 private:
  int group(int priority) const;
  int highest_of(std::uint64_t waiting) const;
  int group_priority_of_active() const;

  // One bit per exception number; the lines sit at their IRQs' exception numbers.
  std::uint64_t pending_mask() const { return latched_ | (lines_ & ~active_); }

  std::uint64_t enabled_ = 0;
  std::uint64_t latched_ = 0;
  std::uint64_t active_ = 0;
  std::uint64_t lines_ = 0;
  std::array<std::uint8_t, kExceptionCount> priority_{};
  unsigned prigroup_ = 0;
};

}  // namespace velmor
