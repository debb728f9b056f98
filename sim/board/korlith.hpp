// The Korlith, the board's 18-bit successive-approximation converter, wired to port 1:
// CNV on P1.3, SDI on P1.2, SCK on P1.5, SDO into P1.4.
//
// Behaviour of the model:
// - A rising CNV edge samples the input and starts a conversion of kConversionTime (2.2 us).
//   A rising edge during a conversion is ignored. The code is the input as straight binary,
//   floor(volts / vref * 2^18), clipped to 0 .. 0x3FFFF.
// - SDI high at the rising CNV edge selects 3-wire CS mode, the board's wiring. Once the
//   conversion has ended and CNV is low, the part drives the code's MSB on SDO; every falling
//   SCK edge moves the next bit out, and after the 18th bit SDO is held low until CNV rises.
//   The master must therefore sample on the falling edge (CPOL 0, CPHA 1, which is SPI0's mode
//   on this board): it sees the bit that was on SDO before the edge.
// - SDO follows with the part's output delay, kOutputDelayPs (12.5 ns) after the edge or the
//   event that moves it, as on a real converter: a logic analyser sampling at the falling
//   edge, like the master, reads the bit that was held through the edge.
// - A falling SCK edge while CNV is low and the conversion still runs is a timing violation:
//   SDO is not driven yet (the pull-up of P1.4 makes it read high) and no bit moves, so the
//   code arrives late by as many bits. One violation is counted per read.
// - SDI low at the rising CNV edge selects chain mode: the code comes out the same way, but the
//   bits after it are the SDI levels shifted in at the falling SCK edges. The board is not wired
//   for chain mode, so such a read is counted as a timing violation too.
// - CNV high releases SDO.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/analog_source.hpp"
#include "chip/pins.hpp"
#include "core/scheduler.hpp"
#include "core/time.hpp"

namespace velmor {

class Korlith {
 public:
  static constexpr int kBits = 18;
  static constexpr std::uint32_t kMaxCode = (1u << kBits) - 1;
  static constexpr Tick kConversionTime = 35;  // ticks of 62.5 ns: 2.19 us
  // From a falling SCK edge (or CNV) to the new level on SDO. Such converters list about 5 ns
  // of hold time and 12 to 18 ns until the data is valid; a fifth of a tick lies between.
  static constexpr std::uint32_t kOutputDelayPs = 12'500;

  static constexpr PinId kCnv{1, 3};
  static constexpr PinId kSdi{1, 2};
  static constexpr PinId kSdo{1, 4};
  static constexpr PinId kSck{1, 5};

  using ConversionListener = std::function<void(std::uint32_t code, Tick when)>;

  Korlith(Pins& pins, Scheduler& scheduler);
  ~Korlith();
  Korlith(const Korlith&) = delete;
  Korlith& operator=(const Korlith&) = delete;

  void set_input(std::unique_ptr<AnalogSource> input);
  // The input keeps the scale it was parsed with: parse it with the same reference.
  void set_vref(double volts);
  double vref() const { return vref_; }

  // The code a given input converts to with the current reference.
  std::uint32_t code_for(double volts) const;

  std::uint64_t conversions() const { return conversions_; }
  std::uint64_t timing_violations() const { return violations_; }
  std::optional<std::uint32_t> last_code() const { return last_code_; }
  // Called at every rising CNV edge that starts a conversion, with the code it will give.
  // The firmware raises CNV also at the end of each read, so not every conversion is read.
  int on_conversion(ConversionListener fn);
  // Called when the master has clocked all 18 bits of a result out, with the code and the
  // tick its input was sampled.
  int on_read(ConversionListener fn);
  std::uint64_t reads() const { return reads_; }
  void remove_listener(int handle);

 private:
  enum class Mode { ThreeWire, Chain };
  void on_pin(PinId pin, bool level, Tick when);
  bool conversion_running(Tick now) const;
  void start_conversion(Tick when);
  void present_if_ready();
  void shift_out();
  void release_sdo();

  Pins& pins_;
  Scheduler& scheduler_;
  std::unique_ptr<AnalogSource> input_;
  double vref_ = kDefaultVref;
  std::vector<int> watch_handles_;  // of CNV and SCK

  Mode mode_ = Mode::ThreeWire;
  bool converting_ = false;
  Tick conversion_end_ = 0;
  Scheduler::Timer end_timer_{scheduler_, [this] { present_if_ready(); }};
  std::uint32_t result_ = 0;
  bool result_ready_ = false;  // converted, not yet presented on SDO
  bool presenting_ = false;    // SDO driven with the result
  std::uint32_t shift_ = 0;    // the output shift register; SDO shows bit 17
  int bits_out_ = 0;           // falling SCK edges since the MSB was presented
  Tick sampled_at_ = 0;
  bool violation_this_read_ = false;

  std::uint64_t conversions_ = 0;
  std::uint64_t violations_ = 0;
  std::optional<std::uint32_t> last_code_;
  std::uint64_t reads_ = 0;
  std::vector<std::pair<int, ConversionListener>> listeners_;
  std::vector<std::pair<int, ConversionListener>> read_listeners_;
  int next_listener_ = 1;
};

}  // namespace velmor
