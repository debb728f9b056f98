// The SysTick timer of the Cortex-M3 in the System Control Space (SYST_CSR at 0xE000E010,
// SYST_RVR, SYST_CVR, SYST_CALIB).
//
// It counts core clock cycles: the chip gives it no external reference clock, so CLKSOURCE
// reads 1 and SYST_CALIB reads NOREF and SKEW set with TENMS 0. While ENABLE is set the
// counter goes down by one a cycle; the cycle that takes it from 1 to 0 sets COUNTFLAG and,
// with TICKINT, pends the SysTick exception; the next cycle loads SYST_RVR (a reload value of
// 0 stops it at 0). Reading SYST_CSR clears COUNTFLAG; any write to SYST_CVR clears the
// counter and COUNTFLAG. A new SYST_RVR takes effect at the next reload.
//
// The count is derived from the time since it last changed, not ticked, and one event a
// period marks the 1-to-0 step.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/scheduler.hpp"

namespace velmor {

class SysTick {
 public:
  // Offsets from the start of the System Control Space.
  static constexpr std::uint32_t kFirst = 0x010, kEnd = 0x020;
  static bool owns(std::uint32_t offset) { return offset >= kFirst && offset < kEnd; }
  // For the trace: "SYST_CSR", ...; empty for an offset it does not own.
  static std::string_view register_name(std::uint32_t offset);

  // `pend` is called when the exception is to be pended.
  SysTick(Scheduler& scheduler, std::function<void()> pend);

  void reset();
  // Word accesses only; nothing for another width. peek() reads without clearing COUNTFLAG.
  std::optional<std::uint32_t> read(std::uint32_t offset, unsigned width);
  std::optional<std::uint32_t> peek(std::uint32_t offset, unsigned width) const;
  bool write(std::uint32_t offset, unsigned width, std::uint32_t value);
  // The core clock changed: one cycle now takes `ticks` ticks.
  void set_cycle_ticks(unsigned ticks);

  std::uint32_t current() const;

 private:
  bool enabled() const { return csr_ & 1u; }
  void restart(std::uint32_t value);  // the counter holds `value` now
  void schedule();
  void step_to_zero();

  Scheduler& scheduler_;
  std::function<void()> pend_;
  std::uint32_t csr_ = 0;  // ENABLE, TICKINT
  bool count_flag_ = false;
  std::uint32_t reload_ = 0;
  std::uint32_t value_ = 0;  // the counter at anchor_
  Tick anchor_ = 0;
  unsigned cycle_ticks_ = 1;
  Scheduler::EventId event_ = 0;
};

}  // namespace velmor
