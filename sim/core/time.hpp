// Simulated time of the board.
#pragma once
#include <cstdint>

namespace velmor {

// Time is counted in ticks of the 16 MHz internal oscillator (62.5 ns). With the core clock
// undivided, one instruction takes one tick; a divided core clock makes each instruction
// take 2^CD ticks. Every time the emulator prints is derived from this count.
using Tick = std::uint64_t;

inline constexpr std::uint64_t kOscillatorHz = 16'000'000;

constexpr double ticks_to_seconds(Tick t) { return static_cast<double>(t) / kOscillatorHz; }
constexpr Tick microseconds(std::uint64_t us) { return us * (kOscillatorHz / 1'000'000); }
constexpr Tick milliseconds(std::uint64_t ms) { return ms * (kOscillatorHz / 1'000); }

}  // namespace velmor
