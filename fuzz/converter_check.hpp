// Samples an input source as the converter does, at instants from the start of a run to far
// beyond any run, so that every value it gives goes through the code conversion.
#pragma once
#include "board/analog_source.hpp"
#include "board/korlith.hpp"
#include "chip/pins.hpp"
#include "core/scheduler.hpp"

namespace velmor::fuzz {

inline void convert_at_instants(AnalogSource& source) {
  static Scheduler scheduler;
  static Pins pins(scheduler);
  static Korlith converter(pins, scheduler);
  constexpr double kInstants[] = {0.0, 1e-9, 62.5e-9, 1e-3, 0.05, 0.5, 1.0, 2.5, 3600.0, 1e7};
  for (const double t : kInstants) {
    const std::uint32_t code = converter.code_for(source.volts(t));
    if (code > 0x3FFFF) __builtin_trap();
  }
}

}  // namespace velmor::fuzz
