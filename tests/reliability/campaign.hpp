// What the reliability campaigns share: the long or the short form of a campaign, and the
// figures each one prints.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::reliability {

// The long form runs when VELMOR_SOAK is set to anything but 0 or nothing (`make soak`).
bool soak();

// Picks the campaign size for this run.
template <typename T>
T sized(T short_form, T long_form) {
  return soak() ? long_form : short_form;
}

// Prints "figure  NAME: VALUE" on stdout and records it in the test's XML report.
void figure(std::string_view name, const std::string& value);
void figure(std::string_view name, std::uint64_t value);

// The largest resident set of this process so far, in kilobytes.
std::uint64_t peak_memory_kb();

// Host time since construction.
class HostClock {
 public:
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace velmor::reliability
