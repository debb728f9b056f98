// Instructions read from the image for the machine's analyses of code (wait loops, polled
// loads), through the core's one decoder.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "cpu/decode.hpp"

namespace velmor {

using HalfwordFetch = std::function<std::optional<std::uint16_t>(std::uint32_t)>;

// The instruction at `address`; nothing when its halfwords cannot be read.
inline std::optional<cpu::Instruction> read_instruction(const HalfwordFetch& fetch,
                                                        std::uint32_t address) {
  auto first = fetch(address);
  if (!first) return std::nullopt;
  std::uint16_t second = 0;
  if (cpu::instruction_size(*first) == 4) {
    auto next = fetch(address + 2);
    if (!next) return std::nullopt;
    second = *next;
  }
  return cpu::decode(*first, second);
}

}  // namespace velmor
