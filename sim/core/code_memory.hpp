// Flash and SRAM read straight from the host arrays, for the code analyses that read the same
// few halfwords again and again: the idle skipper looks at a wait loop's code and at what its
// loads read each time the loop is entered.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace velmor {

class CodeMemory {
 public:
  CodeMemory(std::span<const std::uint8_t> flash, std::uint32_t flash_base,
             std::span<const std::uint8_t> sram, std::uint32_t sram_base)
      : flash_{flash.data(), flash_base, flash.size()}, sram_{sram.data(), sram_base, sram.size()} {}

  // The halfword at `address`; nothing outside flash and SRAM.
  std::optional<std::uint16_t> halfword(std::uint32_t address) const {
    if (const std::uint8_t* at = find(address, 2)) return read(at);
    return std::nullopt;
  }
  // The `count` halfwords from `address` into `out`; false (and `out` unchanged) unless all of
  // them lie in flash or all in SRAM.
  bool halfwords(std::uint32_t address, std::size_t count, std::uint16_t* out) const {
    const std::uint8_t* at = find(address, 2 * count);
    if (!at) return false;
    std::memcpy(out, at, 2 * count);
    return true;
  }
  // Whether the `count` halfwords from `address` read as `expected` does.
  bool holds(std::uint32_t address, std::size_t count, const std::uint16_t* expected) const {
    const std::uint8_t* at = find(address, 2 * count);
    return at && std::memcmp(at, expected, 2 * count) == 0;
  }

 private:
  struct Region {
    const std::uint8_t* data;
    std::uint64_t base, size;
    // The `bytes` from `address` in the region; null when they are not all there.
    const std::uint8_t* find(std::uint32_t address, std::uint64_t bytes) const {
      return address >= base && address + bytes <= base + size ? data + (address - base)
                                                               : nullptr;
    }
  };
  const std::uint8_t* find(std::uint32_t address, std::uint64_t bytes) const {
    if (const std::uint8_t* at = flash_.find(address, bytes)) return at;
    return sram_.find(address, bytes);
  }
  static std::uint16_t read(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
  }

  Region flash_, sram_;
};

}  // namespace velmor
