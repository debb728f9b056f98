/*
 * Converts raw bytes and 32-bit values to hex text and back. The decoders share one digit test and
 * give nullopt for malformed text, not a partial result. Two number forms exist and must not be
 * mixed: "78563412" is 0x12345678 to le32_from_hex but 0x78563412 to parse_hex_u32.
 */
#include "gdb/hex.hpp"

namespace velmor::gdb {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Takes both letter cases, though to_hex writes lower case; -1 marks a character that is no hex
// digit.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_hex(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string out;
  out.reserve(size * 2);
  for (std::size_t k = 0; k < size; ++k) {
    out.push_back(kDigits[bytes[k] >> 4]);
    out.push_back(kDigits[bytes[k] & 0xF]);
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  return to_hex(bytes.data(), bytes.size());
}

std::optional<std::string> from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t k = 0; k < text.size(); k += 2) {
    const int high = digit_value(text[k]);
    const int low = digit_value(text[k + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high << 4 | low));
  }
  return out;
}

// Shifts make the byte order independent of the host: 0x08000123 becomes "23010008".
std::string le32_to_hex(std::uint32_t value) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return to_hex(bytes, sizeof bytes);
}

std::optional<std::uint32_t> le32_from_hex(std::string_view eight_digits) {
  if (eight_digits.size() != 8) return std::nullopt;
  const auto bytes = from_hex(eight_digits);
  if (!bytes) return std::nullopt;
  std::uint32_t value = 0;
  // Starts at the last byte, the most significant. The cast stops a char of 0x80 or more from
  // sign-extending over the higher bits.
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<std::uint8_t>((*bytes)[k]);
  return value;
}

std::optional<std::uint32_t> parse_hex_u32(std::string_view text) {
  // With at most eight digits, the shift below cannot push bits out of the value.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int d = digit_value(c);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  return value;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_address_length(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto address = parse_hex_u32(text.substr(0, comma));
  // A second comma ends up in this part and fails as a non-hex digit.
  const auto length = parse_hex_u32(text.substr(comma + 1));
  if (!address || !length) return std::nullopt;
  return std::pair{*address, *length};
}

}  // namespace velmor::gdb
