#include "devices/watchdog.hpp"

#include <algorithm>

#include "regmap/registers.hpp"

namespace velmor {
namespace {

// One period of the 32.768 kHz clock is 15625 / 32 oscillator ticks (488.28 ticks).
constexpr std::uint64_t kTicksNum = 15625;
constexpr std::uint64_t kTicksDen = 32;
// The synchronisation bits of T3STA stay set for two periods of that clock.
constexpr Tick kSyncTicks = (2 * kTicksNum + kTicksDen - 1) / kTicksDen;
// T3STA's unnamed bit 5 reads 1 always, as its reset value shows.
constexpr std::uint16_t kStatusAlwaysSet = reg::T3STA_RVAL;

}  // namespace

Watchdog::Watchdog(Scheduler& scheduler, InterruptSink& irq, ResetSink& resets)
    : scheduler_(scheduler), irq_(irq), reset_(resets) {
  reset();
}

unsigned Watchdog::prescaler() const {
  static constexpr unsigned kDivide[] = {1, 16, 256, 4096};
  return kDivide[(con_ & reg::T3CON_PRE_MSK) >> reg::T3CON_PRE_POS];
}

bool Watchdog::running() const {
  return con_ & reg::T3CON_ENABLE;
}

Tick Watchdog::tick_of(std::uint64_t clocks) const {
  const std::uint64_t num = clocks * prescaler() * kTicksNum;
  return start_tick_ + (num + kTicksDen - 1) / kTicksDen;
}

std::uint16_t Watchdog::count() const {
  if (!running()) return static_cast<std::uint16_t>(start_value_);
  const std::uint64_t elapsed = (scheduler_.now() - start_tick_) * kTicksDen;
  const std::uint64_t clocks = elapsed / (kTicksNum * prescaler());
  return static_cast<std::uint16_t>(clocks >= start_value_ ? 0 : start_value_ - clocks);
}

std::optional<Tick> Watchdog::next_timeout() const {
  if (!running()) return std::nullopt;
  return tick_of(std::max<std::uint32_t>(start_value_, 1));
}

std::uint16_t Watchdog::sync_bits() const {
  const Tick now = scheduler_.now();
  std::uint16_t bits = 0;
  if (now < ld_sync_until_) bits |= reg::T3STA_LD_SET;
  if (now < con_sync_until_) bits |= reg::T3STA_CON_SET;
  if (now < clri_sync_until_) bits |= reg::T3STA_CLRI_SET;
  return bits;
}

std::uint32_t Watchdog::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::T3LD_OFFSET:
      return ld_;
    case reg::T3VAL_OFFSET:
      return count();
    case reg::T3CON_OFFSET:
      return con_;
    case reg::T3CLRI_OFFSET:
      return clri_;
    case reg::T3STA_OFFSET:
      return kStatusAlwaysSet | sync_bits() | (irq_pending_ ? reg::T3STA_IRQ_SET : 0);
    default:
      return 0;
  }
}

void Watchdog::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  const Tick sync_end = scheduler_.now() + kSyncTicks;
  switch (offset) {
    case reg::T3LD_OFFSET:
      ld_ = v;
      ld_sync_until_ = sync_end;
      break;
    case reg::T3CON_OFFSET: {
      const bool was_running = running();
      const unsigned old_prescaler = prescaler();
      const std::uint16_t current = count();  // under the old prescaler
      con_ = v;
      con_sync_until_ = sync_end;
      if (running() && !was_running) {
        restart(ld_);
      } else if (running() && prescaler() != old_prescaler) {
        restart(current);  // count on from here at the new rate
      } else if (running()) {
        // Same rate: the count goes on undisturbed, so rewriting T3CON cannot hold it off.
      } else {
        start_value_ = current;
        scheduler_.cancel(event_);
      }
      break;
    }
    case reg::T3CLRI_OFFSET:
      clri_ = v;
      clri_sync_until_ = sync_end;
      if (v == reg::T3CLRI_VALUE_CLR) {
        irq_pending_ = false;
        if (running()) {
          restart(ld_);
        } else {
          start_value_ = ld_;
        }
      } else {
        guest_error("wrong key (0xCCCC clears), ignored");
      }
      break;
    default:  // T3VAL and T3STA
      guest_error("write to a read-only register, ignored");
      break;
  }
  update();
}

void Watchdog::reset() {
  scheduler_.cancel(event_);
  ld_ = reg::T3LD_RVAL;
  con_ = reg::T3CON_RVAL;
  clri_ = reg::T3CLRI_RVAL;
  irq_pending_ = false;
  ld_sync_until_ = con_sync_until_ = clri_sync_until_ = 0;
  start_value_ = reg::T3VAL_RVAL;
  start_tick_ = scheduler_.now();
  schedule();
  update();
}

void Watchdog::restart(std::uint32_t value) {
  start_value_ = value;
  start_tick_ = scheduler_.now();
  schedule();
}

void Watchdog::schedule() {
  scheduler_.cancel(event_);
  if (auto when = next_timeout()) event_ = scheduler_.schedule_at(*when, [this] { timeout(); });
}

void Watchdog::timeout() {
  ++timeouts_;
  if (!(con_ & reg::T3CON_IRQ)) {
    start_value_ = 0;
    start_tick_ = scheduler_.now();
    reset_.request_reset(ResetCause::Watchdog);
    return;
  }
  irq_pending_ = true;
  // Periodic mode reloads; free-running wraps from 0 to 0xFFFF on the next clock.
  restart((con_ & reg::T3CON_MOD) ? std::uint32_t{ld_} : 0x10000u);
  update();
}

void Watchdog::update() {
  irq_.set_irq_level(reg::WDT_IRQn, irq_pending_);
}

}  // namespace velmor
