/*
 * Keeps exception state as one bit per exception number and works out from it what is pending, at
 * what priority the core runs and which waiting exception comes first. Lines and latches feed the
 * pending mask; activate() drops the latch and marks the exception active until deactivate(). A
 * lower number is more urgent, so the running priority is the minimum over the active exceptions
 * and the masks, and preemption needs a group priority strictly below it.
 */
#include "core/nvic.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace velmor {

const char* exception_name(int exception) {
  switch (exception) {
    case 0:
      return "Thread mode";  // IPSR 0: no exception
    case kReset:
      return "Reset";
    case kNmi:
      return "NMI";
    case kHardFault:
      return "HardFault";
    case kMemManage:
      return "MemManage";
    case kBusFault:
      return "BusFault";
    case kUsageFault:
      return "UsageFault";
    case kSvCall:
      return "SVCall";
    case kDebugMonitor:
      return "DebugMonitor";
    case kPendSv:
      return "PendSV";
    case kSysTick:
      return "SysTick";
    default:
      break;
  }
  // One buffer per thread: the next call for an exception without a fixed name overwrites the
  // text, so a caller that keeps it must copy it.
  static thread_local char text[16];
  if (exception >= kFirstIrq && exception < kExceptionCount) {
    std::snprintf(text, sizeof text, "IRQ %d", exception - kFirstIrq);
  } else {
    std::snprintf(text, sizeof text, "exception %d", exception);
  }
  return text;
}

static constexpr std::uint64_t bit(int exception) {
  return std::uint64_t{1} << exception;
}

void Nvic::reset() {
  enabled_ = 0;
  latched_ = 0;
  active_ = 0;
  priority_.fill(0);
  prigroup_ = 0;
  // The lines are the devices' outputs and are not reset here; devices drop them on reset.
  // System exceptions other than the three configurable faults are always enabled.
  for (int e : {kNmi, kHardFault, kSvCall, kDebugMonitor, kPendSv, kSysTick}) enabled_ |= bit(e);
}

void Nvic::set_line(int irq, bool high) {
  int e = kFirstIrq + irq;
  // Only a rise latches. Setting a line that is already high leaves the latch as activate() or
  // clear_pending() left it.
  if (high && !(lines_ & bit(e))) latched_ |= bit(e);
  lines_ = high ? lines_ | bit(e) : lines_ & ~bit(e);
}

bool Nvic::enabled(int exception) const {
  return enabled_ & bit(exception);
}

void Nvic::set_enabled(int exception, bool on) {
  enabled_ = on ? enabled_ | bit(exception) : enabled_ & ~bit(exception);
}

bool Nvic::pending(int exception) const {
  return pending_mask() & bit(exception);
}

void Nvic::set_pending(int exception) {
  latched_ |= bit(exception);
}

// Drops the latch only: an inactive interrupt whose line is high stays pending.
void Nvic::clear_pending(int exception) {
  latched_ &= ~bit(exception);
}

int Nvic::active_count() const {
  return std::popcount(active_);
}

int Nvic::priority(int exception) const {
  switch (exception) {
    case kReset:
      return -3;
    case kNmi:
      return -2;
    case kHardFault:
      return -1;
    default:
      return priority_[exception];
  }
}

void Nvic::set_priority(int exception, std::uint8_t value) {
  if (exception > kHardFault) priority_[exception] = value & kPriorityMask;
}

// Only the group part of a priority decides preemption; PRIGROUP sets where it ends.
int Nvic::group(int priority) const {
  // The fixed priorities must not be rounded: -1 with one sub bit would become -2, and HardFault
  // would equal NMI.
  if (priority < 0) return priority;
  // With PRIGROUP 5 there are 6 sub bits, so 0x60 becomes 0x40 and the two cannot preempt each
  // other.
  int sub_bits = static_cast<int>(prigroup_) + 1;
  return priority >> sub_bits << sub_bits;
}

int Nvic::group_priority_of_active() const {
  int best = kThreadPriority;
  for (std::uint64_t left = active_; left != 0; left &= left - 1) {
    int e = std::countr_zero(left);
    best = std::min(best, group(priority(e)));
  }
  return best;
}

static int with_masks(int running, const PriorityMasks& masks, int group_basepri) {
  // The other masks go no lower than 0, so they cannot add anything once FAULTMASK has given -1.
  if (masks.faultmask) return std::min(running, -1);
  if (masks.primask) running = std::min(running, 0);
  if (masks.basepri != 0) running = std::min(running, group_basepri);
  return running;
}

int Nvic::execution_priority(const PriorityMasks& masks) const {
  return with_masks(group_priority_of_active(), masks, group(masks.basepri & kPriorityMask));
}

// Needs at least one bit set, as highest_pending() ensures. Compares whole priorities, sub bits
// included, while preempts() looks at the group alone.
int Nvic::highest_of(std::uint64_t waiting) const {
  int best = std::countr_zero(waiting);
  // Equal priority: the lower exception number wins, which the scan order gives.
  for (std::uint64_t left = waiting & (waiting - 1); left != 0; left &= left - 1) {
    const int e = std::countr_zero(left);
    if (priority(e) < priority(best)) best = e;
  }
  return best;
}

bool Nvic::preempts(int exception, int current) const {
  return group(priority(exception)) < current;
}

void Nvic::activate(int exception) {
  // While the exception is active, pending_mask() leaves its line out, so a level that stays high
  // does not pend again; a new rise still latches.
  latched_ &= ~bit(exception);
  active_ |= bit(exception);
}

void Nvic::deactivate(int exception) {
  active_ &= ~bit(exception);
  // A level interrupt whose line is still high pends again by itself (see pending()).
}

}  // namespace velmor
