// The watchdog, timer 3 (QEL_WDT_TypeDef at 0x40002580).
//
// T3VAL counts down on the 32.768 kHz low-power oscillator through the prescaler (PRE: 1, 16,
// 256 or 4096) while T3CON's ENABLE is set, and holds while it is clear; setting ENABLE reloads
// it from T3LD. When the count reaches 0 the timer times out: with T3CON_IRQ set it sets
// T3STA's IRQ bit and raises WDT_IRQn (9) until 0xCCCC is written to T3CLRI, and the count
// restarts from T3LD (periodic mode) or 0xFFFF (free-running); with IRQ clear it resets the
// chip. So from its reset value 0xE9 (prescaler 256, T3LD 0x1000) an untouched watchdog resets
// the chip 32 s after reset.
//
// Writing 0xCCCC to T3CLRI reloads the count from T3LD and clears the interrupt; other values
// do nothing. A T3CON write that leaves ENABLE and the prescaler as they were does not touch
// the count; a new prescaler counts on from the current value at the new rate. Writes to T3LD,
// T3CON and T3CLRI take effect at once, and the matching T3STA bit (LD, CON, CLRI) reads 1 for two
// periods of the 32.768 kHz clock afterwards while the write crosses into that clock domain. LOCK
// reads 0 (T3CON is never locked), bit 5 reads 1 as at reset, and T3VAL and T3STA ignore writes. PD
// has no effect on the model.
//
// T3VAL is computed from the time elapsed since the count started, not ticked.
#pragma once
#include <cstdint>
#include <optional>

#include "core/device.hpp"
#include "core/scheduler.hpp"

namespace velmor {

// What the watchdog's registers hold; reset() assigns the reset values (watchdog.cpp).
struct WatchdogRegisters {
  std::uint16_t ld;    // T3LD
  std::uint16_t con;   // T3CON
  std::uint16_t clri;  // T3CLRI, as last written
  bool irq_pending;    // T3STA's IRQ
  // T3VAL: start_value at the tick the count started, counting down while ENABLE is set;
  // 0x10000 after a free-running wrap.
  std::uint32_t start_value;
  // T3STA's LD, CON and CLRI read 1 until these ticks.
  Tick ld_sync_until, con_sync_until, clri_sync_until;
};

class Watchdog : public Device {
 public:
  static constexpr std::uint64_t kClockHz = 32768;

  Watchdog(Scheduler& scheduler, InterruptSink& irq, ResetSink& resets);

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, unsigned width, std::uint32_t value) override;
  void reset() override;

  std::uint16_t count() const;  // T3VAL now
  // When the next time-out happens, if the timer runs.
  std::optional<Tick> next_timeout() const;
  std::uint64_t timeouts() const { return timeouts_; }
  // Since power-on, across resets: T3CLRI writes with the key (feeds), and T3CON writes (the
  // program set the watchdog up or disabled it).
  std::uint64_t feeds() const { return feeds_; }
  std::uint64_t control_writes() const { return control_writes_; }

 private:
  unsigned prescaler() const;
  bool running() const;
  // Tick at which the counter, started at start_tick_, has made `clocks` decrements.
  Tick tick_of(std::uint64_t clocks) const;
  void restart(std::uint32_t value);
  void schedule();
  void timeout();
  void update();
  std::uint16_t sync_bits() const;

  Scheduler& scheduler_;
  InterruptSink& irq_;
  ResetSink& reset_;

  WatchdogRegisters regs_;
  Tick start_tick_ = 0;  // when the count was regs_.start_value
  Scheduler::EventId event_ = 0;
  std::uint64_t timeouts_ = 0;
  std::uint64_t feeds_ = 0, control_writes_ = 0;
};

}  // namespace velmor
