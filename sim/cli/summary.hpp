// The end-of-run summary on stderr: "name: value" lines that scripts can parse.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/symbols.hpp"
#include "core/time.hpp"

namespace velmor::cli {

// The firmware's stack, from the start of its ELF's .stack section up to __initial_sp, the
// initial stack pointer; nothing when the image has either missing.
struct StackExtent {
  std::uint32_t bottom;
  std::uint32_t top;
};
std::optional<StackExtent> stack_extent(const SymbolTable& symbols);

struct RunSummary {
  std::uint64_t lines = 0;       // line feeds received from TX
  std::uint64_t bytes_sent = 0;  // bytes the firmware sent on TX
  std::uint64_t framing_errors = 0;
  Tick simulated = 0;
  double host_seconds = 0;
  std::uint64_t instructions = 0;
  std::uint64_t conversions = 0;          // results the firmware clocked out of the converter
  std::uint64_t conversions_started = 0;  // rising CNV edges, read out or not
  std::uint64_t timing_violations = 0;
  Tick idle = 0;                       // ticks the core spent in a detected wait loop
  std::uint32_t stack_high_water = 0;  // bytes
  unsigned resets = 0;                 // chip resets after loading: --reset-at, watchdog, debugger
  std::string fault;                   // "" or "HardFault_Handler: cause"
  std::uint64_t guest_errors = 0;      // see core/guest_errors.hpp
  std::string stopped_by;  // lines, duration, interrupt, fault, output-closed, write-failed,
                           // debugger, expect-text, fail-text, timeout, stall
  std::string waiting_in;  // after a stall: the wait loop and what it polls
};

// Bytes of stack ever used, from the lowest non-zero word of the zeroed stack (its bytes in
// address order from its bottom).
std::uint32_t stack_high_water(std::span<const std::uint8_t> stack);

std::string format_summary(const RunSummary& s);

}  // namespace velmor::cli
