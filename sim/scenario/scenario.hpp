// A scenario: named steps run in order on simulated time, each driving the board or checking
// what it does. Loaded from a YAML file (scenario_loader.hpp) and run by ScenarioRunner.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "chip/pins.hpp"
#include "core/time.hpp"

namespace velmor::scenario {

// Where a step stands in its file, from 1.
struct Position {
  int line = 0;
  int column = 0;
};

// A wait without a timeout of its own gives up after this much simulated time.
inline constexpr Tick kDefaultWaitTimeout = milliseconds(10'000);

struct Delay {
  Tick time = 0;
};
// The waits (wait-serial, wait-pin, expect-line) read TX as one stream: each starts where the
// last one ended, and ends where its condition held.
//
// Waits until `text` has come on TX since the last wait ended; ends at the text's last byte.
struct WaitSerial {
  std::string text;
  Tick timeout = kDefaultWaitTimeout;
};
// `text` must already be among the bytes received since the last wait ended.
struct ExpectSerial {
  std::string text;
};
struct WriteSerial {
  std::string bytes;  // sent to RX in order, at the line's rate
};
struct SerialBreak {
  Tick time = 0;
};
struct SetInput {
  std::string source;  // an --input form
};
// Pulls the external reset; done once the chip has reset. Like a wait, it ends what was read.
struct Reset {};
struct Pin {
  PinId id;
  std::string name;  // as the file gave it
};
struct WaitPin {
  Pin pin;
  bool value = false;
  Tick timeout = kDefaultWaitTimeout;
};
struct ExpectPin {
  Pin pin;
  bool value = false;
};
// The next report line that starts after the step begins: its code equal to `code`, or within
// [min, max].
struct ExpectLine {
  std::uint32_t min = 0, max = 0;
  bool exact = false;
  Tick timeout = kDefaultWaitTimeout;
};
// Counters of the run so far, by their summary names, each with the value it must have.
struct ExpectSummary {
  std::vector<std::pair<std::string, std::uint64_t>> counters;
};

using Action = std::variant<Delay, WaitSerial, ExpectSerial, WriteSerial, SerialBreak, SetInput,
                            Reset, WaitPin, ExpectPin, ExpectLine, ExpectSummary>;

struct Step {
  int number = 0;     // from 1, in file order
  Position position;  // of the step's kind
  std::string kind;   // "delay", "wait-serial", ...
  Action action;
};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
};

// The counters expect-summary knows, in the order the summary prints them.
inline constexpr const char* kSummaryCounters[] = {
    "lines",  "bytes-sent", "framing-errors", "conversions", "timing-violations",
    "resets", "faults"};

}  // namespace velmor::scenario
