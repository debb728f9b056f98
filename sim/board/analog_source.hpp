// The analogue input of the converter as a function of simulated time.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace velmor {

// Reference voltage of the converter on this board: the full-scale input.
inline constexpr double kDefaultVref = 5.0;

class AnalogSource {
 public:
  virtual ~AnalogSource() = default;
  // The input in volts at `seconds` of simulated time. Called once per conversion, with
  // non-decreasing times.
  virtual double volts(double seconds) = 0;
};

// The input, as the command line (--input) takes it:
//
//   const:VALUE                  a constant
//   ramp:FROM:TO:PERIOD          sawtooth from FROM to TO over PERIOD, repeating
//   sine:CENTRE:AMPLITUDE:FREQ   sine wave around CENTRE with peak AMPLITUDE at FREQ
//   noise:SIGMA                  Gaussian noise of standard deviation SIGMA (seeded)
//   csv:FILE                     rows "time,value": seconds and volts, linearly interpolated,
//                                held before the first and after the last row; a first row
//                                whose time is not a number is a header; '#' starts a comment
//   A+B+...                      the sum of several of the above, e.g. sine:2.5v:2v:5hz+noise:1mv
//
// VALUE, CENTRE, AMPLITUDE and SIGMA are a converter code (decimal or 0x hex, 0 to 0x3FFFF,
// e.g. 0x20000) or a voltage with the unit v or mv (e.g. 2.5v, 100mv). PERIOD is a time with
// the unit s, ms or us (e.g. 10ms); FREQ a frequency with hz or khz (e.g. 50hz). A code stands
// for the middle of its step, so const:CODE converts to exactly CODE. A level (VALUE, FROM, TO,
// CENTRE) given in volts lies in 0 .. vref, as a code lies in 0 .. 0x3FFFF. The sum is clipped
// by the converter to 0 .. vref.
//
// Throws std::invalid_argument with a one-line message naming what is wrong in the text, and
// InputFileError for a csv:FILE that cannot be read or holds a line that is not a sample.
struct InputFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
std::unique_ptr<AnalogSource> parse_input_source(std::string_view source_text, double vref,
                                               std::uint64_t seed);

// The terms of a sum (A+B+...), split at the '+' signs that start a new source.
std::vector<std::string_view> split_input_terms(std::string_view source_text);

// The input when none is given: a slow sine (0.5 Hz) over 90 % of the range.
std::unique_ptr<AnalogSource> default_input(double vref);

}  // namespace velmor
