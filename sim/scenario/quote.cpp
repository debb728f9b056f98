/*
 * Escapes text byte by byte, so the result holds printable ASCII only.
 */
#include "scenario/quote.hpp"

#include <fmt/format.h>

namespace velmor::scenario {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  // The limit counts input bytes, not output: 80 control bytes can become 320 characters.
  for (char c : text.substr(0, kQuotedBytes)) {
    // Unsigned, so that bytes from 0x80 up compare and print as 80 to ff.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          out += fmt::format("\\x{:02x}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  if (text.size() > kQuotedBytes) out += fmt::format("... ({} bytes)", text.size());
  return out;
}

}  // namespace velmor::scenario
