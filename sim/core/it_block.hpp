// IT blocks. Unicorn treats an IT block as one unit: a stop requested inside it takes effect
// only after the block, and an instruction whose condition fails is skipped without a code
// hook. To keep instruction counts exact and to let interrupts in between any two
// instructions, the machine follows each block it enters and, where a slice must end inside
// one, runs up to that instruction with an exit address instead (see execution.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "core/thumb_decode.hpp"

namespace velmor {

// The instructions of one block still ahead, as the code hook sees them go by.
struct ItBlock {
  std::array<std::uint32_t, 4> address{};
  unsigned count = 0;  // instructions in `address`
  unsigned next = 0;   // index of the first one not yet accounted for
  std::uint32_t end = 0;
  bool active = false;

  bool contains(std::uint32_t pc) const { return active && pc >= address[0] && pc < end; }
};

}  // namespace velmor
