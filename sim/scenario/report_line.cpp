/*
 * Checks a report line's fixed head and tail and reads the hexadecimal code between them, giving
 * nothing for any other form.
 */
#include "scenario/report_line.hpp"

namespace velmor::scenario {

std::optional<std::uint32_t> report_line_code(std::string_view line) {
  constexpr std::string_view kHead = "ADC1 Data: ", kTail = " \r\n";
  if (!line.starts_with(kHead) || !line.ends_with(kTail)) return std::nullopt;
  const std::string_view digits =
      line.substr(kHead.size(), line.size() - kHead.size() - kTail.size());
  // Eight digits fill 32 bits; "0" passes but "03" does not.
  if (digits.empty() || digits.size() > 8 || (digits.size() > 1 && digits[0] == '0')) {
    return std::nullopt;
  }
  std::uint32_t code = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // "1F" gives 1, then 1 << 4 | 15 = 31.
    code = code << 4 | digit;
  }
  return code;
}

}  // namespace velmor::scenario
