// Unicorn's Cortex-M3, the oracle: flash and SRAM mapped as this machine has them, stepped one
// instruction a call.
#pragma once
#include <unicorn/unicorn.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core_state.hpp"

namespace velmor::oracle {

class UnicornCore {
 public:
  UnicornCore();
  ~UnicornCore();
  UnicornCore(const UnicornCore&) = delete;
  UnicornCore& operator=(const UnicornCore&) = delete;

  // Copies the memory in and sets the state, in Thread mode with execution starting at pc.
  void load(std::span<const std::uint8_t> flash, std::span<const std::uint8_t> sram,
            const CoreState& start);
  // One step: one instruction, or an IT instruction with its whole block (Unicorn does not
  // stop inside one). Empty on success, else Unicorn's error.
  std::string step();
  CoreState state() const;
  std::span<const std::uint8_t> sram() const { return sram_; }

 private:
  void open();
  std::uint32_t read(int reg) const;
  void write(int reg, std::uint32_t value);
  // Unicorn reads MSP, PSP and the masks through MRS, which gives 0 in unprivileged Thread
  // mode. Nothing there can change them (MSR and CPS are ignored), so the last privileged
  // reading stands; the stack pointer in use is r13.
  void remember_special_registers();

  CoreState privileged_view_;

  uc_engine* uc_ = nullptr;
  std::vector<std::uint8_t> flash_;
  std::vector<std::uint8_t> sram_;
};

}  // namespace velmor::oracle
