#include "core/time_text.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace velmor {
namespace {

// Longest time accepted: a year of simulated time is far beyond any run and keeps every
// tick count well inside 64 bits.
constexpr Tick kMaxTicks = kOscillatorHz * 60 * 60 * 24 * 366;

// Keeps mantissa * kOscillatorHz inside 128 bits while digits are read.
constexpr unsigned __int128 kMaxMantissa = static_cast<unsigned __int128>(kMaxTicks) * kMaxTicks;

struct Unit {
  std::string_view suffix;
  std::uint64_t per_second;
};
// Longer suffixes first so that "ms" is not read as "s".
constexpr Unit kUnits[] = {{"ms", 1'000}, {"us", 1'000'000}, {"ns", 1'000'000'000}, {"s", 1}};

}  // namespace

Tick parse_duration(std::string_view text) {
  const std::string shown(text);
  const Unit* unit = nullptr;
  for (const Unit& u : kUnits) {
    if (text.size() > u.suffix.size() && text.ends_with(u.suffix)) {
      unit = &u;
      break;
    }
  }
  if (unit == nullptr) {
    throw std::invalid_argument(
        fmt::format("'{}' is not a time: give a number and a unit, e.g. 2s, 150ms, 20us", shown));
  }
  std::string_view number = text.substr(0, text.size() - unit->suffix.size());

  // Decimal digits as an exact fraction mantissa / 10^decimals, so "0.1s" is exactly 1.6M ticks.
  unsigned __int128 mantissa = 0;
  std::uint64_t scale = 1;
  bool seen_point = false;
  bool seen_digit = false;
  for (char c : number) {
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      seen_digit = true;
      if (mantissa > kMaxMantissa || scale > 1'000'000'000'000ULL) {
        throw std::invalid_argument(fmt::format("'{}' is too long a time", shown));
      }
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      if (seen_point) scale *= 10;
    } else {
      throw std::invalid_argument(
          fmt::format("'{}' is not a time: give a number and a unit, e.g. 2s, 150ms, 20us", shown));
    }
  }
  if (!seen_digit) {
    throw std::invalid_argument(fmt::format("'{}' is not a time: the number is missing", shown));
  }
  const unsigned __int128 denominator = static_cast<unsigned __int128>(scale) * unit->per_second;
  const unsigned __int128 ticks = (mantissa * kOscillatorHz + denominator / 2) / denominator;
  if (ticks > kMaxTicks) throw std::invalid_argument(fmt::format("'{}' is too long a time", shown));
  return static_cast<Tick>(ticks);
}

std::string format_seconds(Tick ticks) {
  // 16 MHz: one tick is 62.5 ns, so nine decimals hold every tick count exactly (to 0.5 ns).
  const Tick whole = ticks / kOscillatorHz;
  const Tick nanos = (ticks % kOscillatorHz) * 1'000'000'000 / kOscillatorHz;
  return fmt::format("{}.{:09d} s", whole, nanos);
}

}  // namespace velmor
