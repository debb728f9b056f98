// Writes pin levels as a Value Change Dump (IEEE 1364), as GTKWave, PulseView and sigrok read it.
#pragma once
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "chip/pins.hpp"
#include "cli/duration.hpp"
#include "core/time.hpp"

namespace velmor::cli {

// Time unit of the dump. A tick of the 16 MHz clock is 62.5 ns, which is 625 units of 100 ps, so
// every edge keeps its exact time, the converter's 12.5 ns output delay included (sigrok:
// `-I vcd:downsample=125` gives 80 MHz samples, five a tick, which still resolve that delay).
inline constexpr const char* kVcdTimescale = "100ps";
inline constexpr std::uint64_t kVcdUnitsPerTick = 625;
inline constexpr std::uint32_t kPicosecondsPerVcdUnit = 100;

struct VcdSignal {
  std::string name;  // a VCD reference: no spaces, e.g. "P1_3_CNV"
  bool initial = false;
};

class VcdWriter {
 public:
  // Writes the header at once. Only changes inside `window` are written, preceded by every
  // signal's value at the window's start.
  VcdWriter(std::ostream& out, std::vector<VcdSignal> signals, TimeWindow window = {});

  // Signal `index` has `level` from `when` on. Changes must come in time order; a change to
  // the level a signal already has is not written.
  void change(std::size_t index, bool level, PinTime when);
  // Ends the dump at tick `end` (clipped to the window) so that viewers show the whole span.
  void finish(Tick end);

 private:
  void write_initial_values();
  void write_time(PinTime when);
  std::string identifier(std::size_t index) const;

  std::ostream& out_;
  std::vector<VcdSignal> signals_;
  std::vector<bool> levels_;
  TimeWindow window_;
  bool initial_written_ = false;
  bool have_time_ = false;
  std::uint64_t last_time_ = 0;  // in units
};

}  // namespace velmor::cli
