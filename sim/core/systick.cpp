/*
 * Serves the SysTick registers from a count that is computed on demand: current() subtracts the
 * cycles elapsed since anchor_ from value_. Whatever changes the count, its reload or its rate
 * first settles it into a new value and anchor, then schedule() replaces the single pending event.
 * When that event fires, step_to_zero() sets the flag, arms the next period and pends the
 * exception if asked to.
 */
#include "core/systick.hpp"

namespace velmor {

namespace {

constexpr std::uint32_t kCsr = 0x010, kRvr = 0x014, kCvr = 0x018, kCalib = 0x01C;
constexpr std::uint32_t kEnable = 1u << 0, kTickInt = 1u << 1, kClockSource = 1u << 2;
constexpr std::uint32_t kCountFlag = 1u << 16;
constexpr std::uint32_t kCalibValue = (1u << 31) | (1u << 30);  // NOREF, SKEW, TENMS 0
constexpr std::uint32_t kCounterMask = 0x00FFFFFF;

}  // namespace

std::string_view SysTick::register_name(std::uint32_t offset) {
  // The low two bits are dropped, so an access inside a word gets that word's name: 0x012 gives
  // SYST_CSR.
  switch (offset & ~3u) {
    case kCsr:
      return "SYST_CSR";
    case kRvr:
      return "SYST_RVR";
    case kCvr:
      return "SYST_CVR";
    case kCalib:
      return "SYST_CALIB";
    default:
      return "";
  }
}

SysTick::SysTick(Scheduler& scheduler, std::function<void()> pend)
    : scheduler_(scheduler), pend_(std::move(pend)) {
  reset();
}

// cycle_ticks_ is kept, so a reset does not undo set_cycle_ticks().
void SysTick::reset() {
  scheduler_.cancel(event_);
  csr_ = 0;
  count_flag_ = false;
  reload_ = 0;
  value_ = 0;
  anchor_ = scheduler_.now();
}

std::uint32_t SysTick::current() const {
  if (!enabled()) return value_;
  const std::uint64_t cycles = (scheduler_.now() - anchor_) / cycle_ticks_;
  if (cycles <= value_) return value_ - static_cast<std::uint32_t>(cycles);
  if (reload_ == 0) return 0;
  // After reaching 0, each period of reload + 1 cycles starts with the reload value.
  const std::uint64_t after = (cycles - value_ - 1) % (std::uint64_t{reload_} + 1);
  // With value_ 3 and reload_ 9, cycle 3 reads 0, cycle 4 reads 9 and cycle 13 reads 0 again.
  return reload_ - static_cast<std::uint32_t>(after);
}

void SysTick::restart(std::uint32_t value) {
  value_ = value;
  anchor_ = scheduler_.now();
  schedule();
}

void SysTick::schedule() {
  scheduler_.cancel(event_);
  if (!enabled()) return;
  std::uint64_t cycles = value_;  // to the next 1-to-0 step
  if (cycles == 0) {
    if (reload_ == 0) return;
    // From 0, one cycle goes to loading the reload value: a reload of 9 takes 10 cycles to the
    // next step.
    cycles = std::uint64_t{reload_} + 1;
  }
  event_ = scheduler_.schedule_at(anchor_ + cycles * cycle_ticks_, [this] { step_to_zero(); });
}

void SysTick::step_to_zero() {
  count_flag_ = true;
  // Armed before pend_ runs, so the callback finds the next period already scheduled.
  restart(0);
  if (csr_ & kTickInt) pend_();
}

std::optional<std::uint32_t> SysTick::peek(std::uint32_t offset, unsigned width) const {
  if (width != 4) return std::nullopt;
  switch (offset) {
    case kCsr:
      return csr_ | kClockSource | (count_flag_ ? kCountFlag : 0);
    case kRvr:
      return reload_;
    case kCvr:
      return current();
    case kCalib:
      return kCalibValue;
    default:
      return std::nullopt;
  }
}

std::optional<std::uint32_t> SysTick::read(std::uint32_t offset, unsigned width) {
  auto value = peek(offset, width);
  // The value was taken before the flag is cleared, so this read still reports it; a refused width
  // leaves it set.
  if (value && offset == kCsr) count_flag_ = false;
  return value;
}

bool SysTick::write(std::uint32_t offset, unsigned width, std::uint32_t value) {
  if (width != 4 || !owns(offset) || offset % 4 != 0) return false;
  switch (offset) {
    case kCsr: {
      const std::uint32_t now_value = current();
      const bool was_enabled = enabled();
      csr_ = value & (kEnable | kTickInt);
      // now_value had to be read under the old ENABLE, which current() depends on. If ENABLE stays
      // the same, the anchor and pending event stand and only TICKINT changes.
      if (enabled() != was_enabled) restart(now_value);
      break;
    }
    case kRvr:
      // The count goes on; the reload after it uses the new value.
      value_ = current();
      anchor_ = scheduler_.now();
      // Changed only after current() has run, since a count past zero is worked out with the old
      // reload.
      reload_ = value & kCounterMask;
      schedule();
      break;
    case kCvr:
      count_flag_ = false;
      restart(0);
      break;
    default:
      break;  // SYST_CALIB is read-only
  }
  return true;
}

void SysTick::set_cycle_ticks(unsigned ticks) {
  if (ticks == cycle_ticks_) return;
  // Elapsed ticks must be divided by the old cycle length, so the count is taken before the
  // change.
  const std::uint32_t now_value = current();
  cycle_ticks_ = ticks;
  restart(now_value);
}

}  // namespace velmor
