// Hex text as the GDB remote protocol uses it: two lower-case digits a byte, numbers without
// prefix, most significant digit first.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmor::gdb {

std::string to_hex(std::string_view bytes);
std::string to_hex(const void* data, std::size_t size);
// Decodes pairs of hex digits; nullopt on an odd length or a non-hex character.
std::optional<std::string> from_hex(std::string_view text);

// A 32-bit register value as the protocol sends it: target byte order (little-endian).
std::string le32_to_hex(std::uint32_t value);
std::optional<std::uint32_t> le32_from_hex(std::string_view eight_digits);

// An unsigned number in hex of 1 to 8 digits, the whole text; nullopt otherwise.
std::optional<std::uint32_t> parse_hex_u32(std::string_view text);
// "ADDR,LENGTH" in hex, the whole text, as in m, M, X, Z and qXfer packets.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_address_length(std::string_view text);

}  // namespace velmor::gdb
