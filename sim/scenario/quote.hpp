// Text from the serial line shown in a one-line message: quoted, with control bytes escaped.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velmor::scenario {

// A longer text shows its first bytes only, then its length: "AAAA"... (300 bytes).
inline constexpr std::size_t kQuotedBytes = 80;

// "ADC1 Data: 3FFFF \r\n" with the quotes; \r, \n, \t, \\, \" and \xNN for other bytes.
std::string quoted(std::string_view text);

}  // namespace velmor::scenario
