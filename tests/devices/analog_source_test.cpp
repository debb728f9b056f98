/*
 * Turns textual input specifications into voltage sources and checks what they give at chosen
 * times. Constants also go through the converter model, which ties codes and volts to one scale,
 * while the other waveforms are compared in volts directly. Sample files are written to the test's
 * temporary directory, parsed, and removed at the end. Refused specifications are judged by their
 * message and by whether the exception blames the text or the file.
 */
#include "board/analog_source.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "board/korlith.hpp"

namespace velmor::test {
namespace {

constexpr double kVref = 5.0;

// Builds a new converter for each call, so no earlier conversion can affect the result. The
// reference has to be set before the conversion and match the one given to the parser, or a code
// turned into volts would not come back as the same code.
std::uint32_t code_of(AnalogSource& source, double t) {
  Scheduler s;
  Pins pins(s);
  Korlith adc(pins, s);
  adc.set_vref(kVref);
  return adc.code_for(source.volts(t));
}

TEST(AnalogSource, ConstantsAsCodesOrVolts) {
  struct Case {
    const char* source_text;
    std::uint32_t code;
  };
  // A bare number, decimal or hexadecimal, is a code; a v or mv suffix makes it a voltage. Half
  // the reference, 2.5 V, must give 0x20000, and the full 5 V must give the top code 0x3FFFF, not
  // overflow past it.
  for (auto [source_text, code] :
       {Case{"const:0", 0}, Case{"const:1", 1}, Case{"const:0x3FFFF", 0x3FFFF},
        Case{"const:0x294f3", 0x294F3}, Case{"const:131072", 0x20000}, Case{"const:2.5v", 0x20000},
        Case{"const:2500mv", 0x20000}, Case{"const:0v", 0}, Case{"const:5v", 0x3FFFF}}) {
    auto source = parse_input_source(source_text, kVref, 0);
    EXPECT_EQ(code_of(*source, 0.0), code) << source_text;
    EXPECT_EQ(code_of(*source, 12.5), code) << source_text;
  }
}

TEST(AnalogSource, RampSineAndSum) {
  auto ramp = parse_input_source("ramp:0v:4v:10ms", kVref, 0);
  // A quarter of the 10 ms period gives a quarter of the 4 V rise; 12.5 ms is the same point one
  // period on.
  EXPECT_DOUBLE_EQ(ramp->volts(0.0025), 1.0);
  EXPECT_DOUBLE_EQ(ramp->volts(0.0125), 1.0) << "repeats every period";
  auto sine = parse_input_source("sine:2.5v:2v:50hz", kVref, 0);
  // At 50 Hz a period is 20 ms, so 5 ms is the crest, 2.5 + 2 V, and 15 ms the trough, 2.5 - 2 V.
  EXPECT_NEAR(sine->volts(0.005), 4.5, 1e-9);
  EXPECT_NEAR(sine->volts(0.015), 0.5, 1e-9);
  auto sum = parse_input_source("const:1v+sine:0v:1v:1khz+const:100mv", kVref, 0);
  // 0.25 ms is the crest of the 1 kHz sine, so the terms add up to 1 + 1 + 0.1 V.
  EXPECT_NEAR(sum->volts(0.00025), 2.1, 1e-9);
}

TEST(AnalogSource, NoiseIsRepeatableForASeedAndDiffersBetweenSeeds) {
  // Parses a new source on each call, so equal runs can come only from equal seeds, not from
  // shared generator state.
  auto sample = [](std::uint64_t seed) {
    auto s = parse_input_source("const:2.5v+noise:10mv", kVref, seed);
    std::vector<double> v;
    for (int i = 0; i < 100; ++i) v.push_back(s->volts(i * 1e-3));
    return v;
  };
  EXPECT_EQ(sample(7), sample(7));
  EXPECT_NE(sample(7), sample(8));
  double mean = 0, var = 0;
  auto v = sample(1);
  for (double x : v) mean += x / v.size();
  for (double x : v) var += (x - mean) * (x - mean) / v.size();
  // With 100 samples of 10 mV noise the mean strays by about 1 mV, so 5 mV is a wide margin. The
  // seed is fixed, so the outcome does not change from run to run.
  EXPECT_NEAR(mean, 2.5, 0.005);
  EXPECT_NEAR(std::sqrt(var), 0.010, 0.003);
}

TEST(AnalogSource, CsvSamplesAreInterpolatedAndHeldAtTheEnds) {
  const std::string path = ::testing::TempDir() + "input.csv";
  {
    std::ofstream f(path);
    // Packs the tolerated variations into one file: a header, a comment line, a CRLF ending and a
    // space after the comma.
    f << "time,volts\n# comment\n0.001,1.0\n0.003,3.0\r\n0.004, 2.0\n";
  }
  auto source = parse_input_source("csv:" + path, kVref, 0);
  // Times before the first sample and after the last take the end values, 1.0 and 2.0. Between
  // samples the value is linear: 0.002 is midway from 1.0 to 3.0, and 0.0035 midway from 3.0 to
  // 2.0.
  EXPECT_DOUBLE_EQ(source->volts(0.0), 1.0);
  EXPECT_DOUBLE_EQ(source->volts(0.002), 2.0);
  EXPECT_DOUBLE_EQ(source->volts(0.0035), 2.5);
  EXPECT_DOUBLE_EQ(source->volts(1.0), 2.0);
  std::remove(path.c_str());
}

TEST(AnalogSource, MalformedSpecsAreRefusedWithAOneLineMessage) {
  const std::string bad_csv = ::testing::TempDir() + "bad.csv";
  {
    std::ofstream f(bad_csv);
    f << "0,1\n0.5,two\n";
  }
  const std::string backwards = ::testing::TempDir() + "backwards.csv";
  {
    std::ofstream f(backwards);
    f << "0.5,1\n0.2,1\n";
  }
  // A number, then no number: a bad sample, not a header.
  const std::string no_value = ::testing::TempDir() + "no-value.csv";
  std::ofstream(no_value) << "0,abc\n";
  struct Case {
    std::string source_text;
    std::string message;  // a part of the message
    bool file = false;    // the file is at fault (InputFileError), not the text
  };
  // File errors must carry the path and, where a line is at fault, its number. /dev/zero never
  // yields a newline, so that case ends only because the reader stops at its length limit.
  const Case cases[] = {
      {"", "empty"},
      {"dc:5", "unknown source 'dc'"},
      {"const", "expected const:VALUE"},
      {"const:0x40000", "above 0x3FFFF"},
      {"const:6v", "value 6v is above the reference 5v"},
      {"const:-1v", "value -1v is below 0v"},
      {"ramp:0:5100mv:1s", "end 5100mv is above the reference 5v"},
      {"const:banana", "'banana' is neither a code"},
      {"const:1.5", "neither a code"},
      {"const:xv", "not a voltage"},
      {"ramp:0:1:", "period"},
      {"ramp:0:1:5", "period '5'"},
      {"ramp:0:1:-1s", "positive"},
      {"sine:1v:1v", "expected sine:CENTRE:AMPLITUDE:FREQ"},
      {"sine:1v:1v:0hz", "frequency"},
      {"noise:-1mv", "must not be negative"},
      {"+const:1", "empty term"},
      {"csv:", "needs a file name"},
      {"csv:/nonexistent/input.csv",
       "/nonexistent/input.csv: cannot open: No such file or directory", true},
      {"csv:" + ::testing::TempDir(), "is a directory", true},
      {"csv:/dev/zero", "/dev/zero:1: line longer than 4096 characters", true},
      {"csv:" + bad_csv, "bad.csv:2: value 'two' is not a number of volts", true},
      {"csv:" + backwards, "backwards.csv:2: times must increase", true},
      {"csv:" + no_value, "no-value.csv:1: value 'abc' is not a number of volts", true},
  };
  for (const auto& c : cases) {
    try {
      parse_input_source(c.source_text, kVref, 0);
      ADD_FAILURE() << "accepted '" << c.source_text << "'";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
      // The cast gives null for any other exception type, so this checks both directions: file
      // faults must be InputFileError and text faults must not be.
      EXPECT_EQ(dynamic_cast<const InputFileError*>(&e) != nullptr, c.file) << what;
    }
  }
  std::remove(bad_csv.c_str());
  std::remove(backwards.c_str());
  std::remove(no_value.c_str());
}

TEST(AnalogSource, DefaultInputIsASlowSineWithinTheRange) {
  auto source = default_input(kVref);
  double lo = kVref, hi = 0;
  // 400 samples 5 ms apart cover two seconds, enough of the sine to show a swing of more than 4 V
  // out of 5.
  for (int i = 0; i < 400; ++i) {
    double v = source->volts(i * 0.005);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(lo, 0.0);
  EXPECT_LT(hi, kVref);
  EXPECT_GT(hi - lo, 0.8 * kVref);
}

}  // namespace
}  // namespace velmor::test
