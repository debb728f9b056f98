// A wait loop's round remembered from its last probe, so that the probe of the same loop from
// the same inputs need not run on the core. A round of a wait loop only loads, computes on
// registers and branches: from the same values in the registers it uses, the same xPSR and the
// same memory at the addresses it loads, it makes the very same round, and one that came back
// to where it started comes back again.
//
// Kept only for bodies whose every instruction lists the registers it reads and writes, with
// one branch (the closing one), and whose loads have addresses that follow from those
// registers and are aligned (so that no trap setting makes one fault).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/code_memory.hpp"
#include "core/code_reader.hpp"
#include "cpu/registers.hpp"

namespace velmor {

class RememberedRound {
 public:
  // A probe of the body [head, tail] came back to `regs` after `round` instructions.
  void remember(std::uint32_t head, std::uint32_t tail, const cpu::Registers& regs,
                std::uint64_t round, const HalfwordFetch& fetch);
  // The round a probe of [head, tail] from `regs` makes, when it is the one remembered.
  std::optional<std::uint64_t> round_from(std::uint32_t head, std::uint32_t tail,
                                          const cpu::Registers& regs,
                                          const CodeMemory& memory) const;
  void forget() { kept_ = false; }

 private:
  struct Halfword {
    std::uint32_t address = 0;
    std::uint16_t value = 0;
  };
  // The registers the body reads or writes, when each of its instructions lists them.
  static std::optional<std::uint16_t> round_registers(std::uint32_t head, std::uint32_t tail,
                                                      const HalfwordFetch& fetch);

  bool kept_ = false;
  std::uint32_t head_ = 0, tail_ = 0;
  std::uint16_t registers_ = 0;             // r0-r15 that the round uses
  std::array<std::uint32_t, 16> values_{};  // their values
  std::uint32_t xpsr_ = 0, primask_ = 0;
  std::vector<Halfword> memory_;  // what the loads read
  std::uint64_t round_ = 0;
};

}  // namespace velmor
