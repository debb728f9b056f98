// The firmware's report line, "ADC1 Data: %X \r\n", read back into its conversion code.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::scenario {

// The code of a whole line as it came from TX, line feed included; nothing when the line does
// not have exactly that form (upper-case hex digits without leading zeros, 1 to 8 of them).
std::optional<std::uint32_t> report_line_code(std::string_view line);

}  // namespace velmor::scenario
