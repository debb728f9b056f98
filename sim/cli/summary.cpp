/*
 * Turns the results of a run into the text of its summary. stack_extent() finds the stack's bounds
 * in the symbols, stack_high_water() measures its use from its bytes, and format_summary() prints
 * a filled RunSummary, working out the ratios itself.
 */
#include "cli/summary.hpp"

#include <fmt/format.h>

#include "cli/duration.hpp"

namespace velmor::cli {

// An initial pointer at or below the section's start also gives nothing, so top - bottom is always
// positive.
std::optional<StackExtent> stack_extent(const SymbolTable& symbols) {
  const auto section = symbols.find_section(".stack");
  const auto initial_sp = symbols.find("__initial_sp");
  if (!section || !initial_sp || initial_sp->address <= section->address) return std::nullopt;
  return StackExtent{section->address, initial_sp->address};
}

// The stack grows down, so the first non-zero word from the bottom marks the deepest use: in 1024
// bytes with that word at offset 1000, the result is 24. An all-zero stack gives 0.
std::uint32_t stack_high_water(std::span<const std::uint8_t> stack) {
  for (std::size_t word = 0; word + 4 <= stack.size(); word += 4) {
    if (stack[word] | stack[word + 1] | stack[word + 2] | stack[word + 3]) {
      return static_cast<std::uint32_t>(stack.size() - word);
    }
  }
  return 0;
}

std::string format_summary(const RunSummary& s) {
  const double simulated = ticks_to_seconds(s.simulated);
  // A run of zero ticks counts as not busy, which avoids 0/0; 750 idle ticks of 1000 give 0.25.
  const double busy = s.simulated == 0 ? 0.0 : 1.0 - static_cast<double>(s.idle) / s.simulated;
  const double factor = s.host_seconds > 0 ? simulated / s.host_seconds : 0.0;
  std::string out;
  out += fmt::format("lines: {}\n", s.lines);
  out += fmt::format("bytes-sent: {}\n", s.bytes_sent);
  out += fmt::format("framing-errors: {}\n", s.framing_errors);
  out += fmt::format("simulated-time: {}\n", format_seconds(s.simulated));
  out += fmt::format("simulated-ticks: {}\n", s.simulated);
  out += fmt::format("host-time: {:.3f} s\n", s.host_seconds);
  out += fmt::format("real-time-factor: {:.2f}\n", factor);
  out += fmt::format("instructions: {}\n", s.instructions);
  out += fmt::format("conversions: {}\n", s.conversions);
  out += fmt::format("conversions-started: {}\n", s.conversions_started);
  out += fmt::format("timing-violations: {}\n", s.timing_violations);
  out += fmt::format("cpu-busy: {:.4f}\n", busy);
  out += fmt::format("stack-high-water: {} bytes\n", s.stack_high_water);
  out += fmt::format("resets: {}\n", s.resets);
  out += fmt::format("faults: {}\n", s.fault.empty() ? "0" : s.fault);
  out += fmt::format("guest-errors: {}\n", s.guest_errors);
  out += fmt::format("stopped-by: {}\n", s.stopped_by);
  if (!s.waiting_in.empty()) out += fmt::format("waiting-in: {}\n", s.waiting_in);
  return out;
}

}  // namespace velmor::cli
