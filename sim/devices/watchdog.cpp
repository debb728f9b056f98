/*
 * Models a countdown as a start value and a start tick instead of counting: count() derives the
 * present value from the elapsed time, and one scheduled event stands for the moment it reaches 0.
 * restart() sets both and schedule() replaces the event, so a running count must not be given a
 * new value, tick or prescaler without a new event. Register writes and timeout() drive this;
 * timeout() raises the interrupt or asks for a chip reset, as T3CON chooses. update() passes
 * irq_pending on to the interrupt line.
 */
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

constexpr WatchdogRegisters kResetRegisters{
    .ld = reg::T3LD_RVAL,
    .con = reg::T3CON_RVAL,
    .clri = reg::T3CLRI_RVAL,
    .irq_pending = false,
    .start_value = reg::T3VAL_RVAL,
    .ld_sync_until = 0,
    .con_sync_until = 0,
    .clri_sync_until = 0,
};

}  // namespace

Watchdog::Watchdog(Scheduler& scheduler, InterruptSink& irq, ResetSink& resets)
    : scheduler_(scheduler), irq_(irq), reset_(resets) {
  reset();
}

unsigned Watchdog::prescaler() const {
  static constexpr unsigned kDivide[] = {1, 16, 256, 4096};
  return kDivide[(regs_.con & reg::T3CON_PRE_MSK) >> reg::T3CON_PRE_POS];
}

bool Watchdog::running() const {
  return regs_.con & reg::T3CON_ENABLE;
}

Tick Watchdog::tick_of(std::uint64_t clocks) const {
  // Rounded up to the first tick at which count() shows the decrement: one clock at prescaler 1
  // takes 488.28 ticks, so 489. 0x1000 clocks at prescaler 256 give 512000000 ticks.
  const std::uint64_t num = clocks * prescaler() * kTicksNum;
  return start_tick_ + (num + kTicksDen - 1) / kTicksDen;
}

std::uint16_t Watchdog::count() const {
  if (!running()) return static_cast<std::uint16_t>(regs_.start_value);
  const std::uint64_t elapsed = (scheduler_.now() - start_tick_) * kTicksDen;
  const std::uint64_t clocks = elapsed / (kTicksNum * prescaler());
  // The clamp keeps the subtraction from going below 0. A start value of 0x10000 reads 0 through
  // the cast until the first decrement makes it 0xFFFF.
  return static_cast<std::uint16_t>(clocks >= regs_.start_value ? 0 : regs_.start_value - clocks);
}

std::optional<Tick> Watchdog::next_timeout() const {
  if (!running()) return std::nullopt;
  // A start value of 0 still takes one clock; otherwise T3LD = 0 in periodic mode would time out
  // again at the same tick without end.
  return tick_of(std::max<std::uint32_t>(regs_.start_value, 1));
}

std::uint16_t Watchdog::sync_bits() const {
  const Tick now = scheduler_.now();
  std::uint16_t bits = 0;
  if (now < regs_.ld_sync_until) bits |= reg::T3STA_LD_SET;
  if (now < regs_.con_sync_until) bits |= reg::T3STA_CON_SET;
  if (now < regs_.clri_sync_until) bits |= reg::T3STA_CLRI_SET;
  return bits;
}

std::uint32_t Watchdog::read(std::uint32_t offset, unsigned) {
  switch (offset) {
    case reg::T3LD_OFFSET:
      return regs_.ld;
    case reg::T3VAL_OFFSET:
      return count();
    case reg::T3CON_OFFSET:
      return regs_.con;
    case reg::T3CLRI_OFFSET:
      return regs_.clri;
    case reg::T3STA_OFFSET:
      return kStatusAlwaysSet | sync_bits() | (regs_.irq_pending ? reg::T3STA_IRQ_SET : 0);
    default:
      return 0;
  }
}

void Watchdog::write(std::uint32_t offset, unsigned, std::uint32_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  const Tick sync_end = scheduler_.now() + kSyncTicks;
  switch (offset) {
    case reg::T3LD_OFFSET:
      regs_.ld = v;
      regs_.ld_sync_until = sync_end;
      break;
    case reg::T3CON_OFFSET: {
      // The old state is taken before regs_.con changes, because running(), prescaler() and
      // count() all read it.
      const bool was_running = running();
      const unsigned old_prescaler = prescaler();
      const std::uint16_t current = count();  // under the old prescaler
      regs_.con = v;
      regs_.con_sync_until = sync_end;
      ++control_writes_;
      if (running() && !was_running) {
        restart(regs_.ld);
      } else if (running() && prescaler() != old_prescaler) {
        restart(current);  // count on from here at the new rate
      } else if (running()) {
        // Same rate: the count goes on undisturbed, so rewriting T3CON cannot hold it off.
      } else {
        // Freezes the count: with ENABLE clear, count() returns start_value as it stands.
        regs_.start_value = current;
        scheduler_.cancel(event_);
      }
      break;
    }
    case reg::T3CLRI_OFFSET:
      // Any value is stored and starts the sync period; only the key goes on to reload the count
      // and clear the interrupt.
      regs_.clri = v;
      regs_.clri_sync_until = sync_end;
      if (v == reg::T3CLRI_VALUE_CLR) {
        ++feeds_;
        regs_.irq_pending = false;
        if (running()) {
          restart(regs_.ld);
        } else {
          regs_.start_value = regs_.ld;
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
  regs_ = kResetRegisters;
  // Set before schedule(), which works out the time-out from it. The totals of time-outs, feeds
  // and control writes are kept.
  start_tick_ = scheduler_.now();
  schedule();
  update();
}

void Watchdog::restart(std::uint32_t value) {
  regs_.start_value = value;
  start_tick_ = scheduler_.now();
  schedule();
}

void Watchdog::schedule() {
  scheduler_.cancel(event_);
  if (auto when = next_timeout()) event_ = scheduler_.schedule_at(*when, [this] { timeout(); });
}

void Watchdog::timeout() {
  ++timeouts_;
  if (!(regs_.con & reg::T3CON_IRQ)) {
    // The count is parked at 0 with no new event, so it stays there until a reset or a register
    // write restarts it. Returning straight after request_reset leaves alone anything that a reset
    // made inside that call has set.
    regs_.start_value = 0;
    start_tick_ = scheduler_.now();
    reset_.request_reset(ResetCause::Watchdog);
    return;
  }
  // A time-out with the interrupt still pending just sets it again; it does not turn into a chip
  // reset while T3CON_IRQ is set.
  regs_.irq_pending = true;
  // Periodic mode reloads; free-running wraps from 0 to 0xFFFF on the next clock.
  restart((regs_.con & reg::T3CON_MOD) ? std::uint32_t{regs_.ld} : 0x10000u);
  update();
}

void Watchdog::update() {
  irq_.set_irq_level(reg::WDT_IRQn, regs_.irq_pending);
}

}  // namespace velmor
