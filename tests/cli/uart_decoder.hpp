// Decodes a UART line recorded in a VCD (9600 baud 8N1), for tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vcd_reader.hpp"

namespace velmor::test {

// The bytes on a line from its edges; a frame without its stop bit fails the test.
inline std::string decode_uart(const std::vector<Edge>& edges, std::uint64_t units_per_second) {
  const double bit = static_cast<double>(units_per_second) / 9600;
  const auto level_at = [&](double t) {
    bool level = true;
    for (const Edge& e : edges) {
      if (static_cast<double>(e.time) > t) break;
      level = e.level;
    }
    return level;
  };
  std::string bytes;
  double busy_until = 0;
  for (std::size_t i = 1; i < edges.size(); ++i) {
    const double start = static_cast<double>(edges[i].time);
    if (edges[i].level || start < busy_until) continue;  // a start bit is a falling edge
    unsigned value = 0;
    for (int b = 0; b < 8; ++b) value |= (level_at(start + (b + 1.5) * bit) ? 1u : 0u) << b;
    EXPECT_TRUE(level_at(start + 9.5 * bit)) << "framing error at " << start;
    bytes += static_cast<char>(value);
    busy_until = start + 9.5 * bit;
  }
  return bytes;
}

}  // namespace velmor::test
