// A board without a CPU for driving the device models directly: the scheduler, the pins, the
// pin multiplexer, clock control, and sinks that record interrupt lines and reset requests.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "chip/pin_mux.hpp"
#include "chip/pins.hpp"
#include "core/device.hpp"
#include "core/scheduler.hpp"
#include "devices/clock_control.hpp"
#include "devices/gpio.hpp"

namespace velmor::test {

class IrqLines : public InterruptSink {
 public:
  void set_irq_level(int irq, bool high) override { level.at(irq) = high; }
  std::array<bool, 40> level{};
};

class ResetRequests : public ResetSink {
 public:
  void request_reset(ResetCause cause) override { requests.push_back(cause); }
  std::vector<ResetCause> requests;
};

struct Rig {
  Scheduler scheduler;
  IrqLines irq;
  ResetRequests resets;
  Pins pins{scheduler};
  PinMux mux{pins};
  ClockControl clocks;
  Gpio gp0{0, mux};
  Gpio gp1{1, mux};
  Gpio gp2{2, mux};

  Rig() {
    clocks.write(0x2C, 2, 0x0074);  // CLKDIS as the firmware leaves it: SPI and UART clocks run
  }

  // Moves time forward by `ticks`, firing every event on the way at its own tick.
  void run_for(Tick ticks) { run_until(scheduler.now() + ticks); }
  void run_until(Tick when) {
    while (auto next = scheduler.next_event()) {
      if (*next > when) break;
      scheduler.advance_to(*next);
      scheduler.run_due();
    }
    scheduler.advance_to(when);
  }
  // Runs until `done` holds, checking after every event; false if it never does within `limit`.
  template <typename Pred>
  bool run_until_true(Pred done, Tick limit) {
    const Tick end = scheduler.now() + limit;
    while (!done()) {
      auto next = scheduler.next_event();
      if (!next || *next > end) return false;
      scheduler.advance_to(*next);
      scheduler.run_due();
    }
    return true;
  }
};

// Records every level change of one pin.
struct PinRecorder {
  PinRecorder(Pins& pins, PinId which) : pins_(pins), pin(which) {
    handle_ = pins_.watch([this](PinId p, bool level, PinTime when) {
      if (p == pin) edges.push_back({when.tick, level});
    });
  }
  ~PinRecorder() { pins_.unwatch(handle_); }
  struct Edge {
    Tick when;
    bool level;
  };
  Pins& pins_;
  PinId pin;
  std::vector<Edge> edges;
  int handle_ = 0;
};

}  // namespace velmor::test
