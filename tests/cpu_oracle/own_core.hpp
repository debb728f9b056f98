// The core under test, on the same flash and SRAM as the oracle and nothing else: every other
// address is a bus error.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core_state.hpp"
#include "cpu/cpu.hpp"

namespace velmor::oracle {

class OwnCore {
 public:
  OwnCore();
  ~OwnCore();

  void load(std::span<const std::uint8_t> flash, std::span<const std::uint8_t> sram,
            const CoreState& start);
  // One instruction. Empty on success, else what stopped the core.
  std::string step() { return run(1).stop; }
  struct Run {
    std::uint64_t executed = 0;
    std::string stop;  // empty unless a fault or an unexpected exit ended the run
  };
  // Up to `budget` instructions in one run of the core (its block path). A stop at a breakpoint
  // is no error; with `resume`, one at the first instruction is stepped over.
  Run run(std::uint64_t budget, bool resume = false);
  void set_breakpoints(std::vector<std::uint32_t> addresses) {
    cpu_->set_breakpoints(std::move(addresses));
  }
  CoreState state() const;
  std::span<const std::uint8_t> sram() const { return sram_; }
  std::uint16_t halfword_at(std::uint32_t address) const;

 private:
  class NoDevices : public cpu::SystemBus {
   public:
    std::optional<std::uint32_t> read(std::uint32_t, unsigned, bool) override { return {}; }
    bool write(std::uint32_t, unsigned, std::uint32_t, bool) override { return false; }
    LoopAnswer backward_branch(std::uint32_t, std::uint32_t, std::uint32_t) override { return {}; }
  };

  std::vector<std::uint8_t> flash_;
  std::vector<std::uint8_t> sram_;
  NoDevices bus_;
  std::unique_ptr<cpu::Cpu> cpu_;
};

}  // namespace velmor::oracle
