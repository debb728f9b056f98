/*
 * Reads a campaign's length from the environment, sends its figures to both stdout and the test
 * report, and asks the kernel for the memory peak.
 */
#include "reliability/campaign.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <iostream>

namespace velmor::reliability {

bool soak() {
  const char* v = std::getenv("VELMOR_SOAK");
  return v && *v && std::string_view(v) != "0";
}

void figure(std::string_view name, const std::string& value) {
  std::cout << "figure  " << name << ": " << value << std::endl;
  // Within one test, a later property of the same name replaces the earlier value.
  testing::Test::RecordProperty(std::string(name), value);
}

void figure(std::string_view name, std::uint64_t value) {
  figure(name, std::to_string(value));
}

std::uint64_t peak_memory_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss);  // kilobytes on Linux
}

}  // namespace velmor::reliability
