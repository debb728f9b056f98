// What the core reaches beyond flash and SRAM: the peripheral region and its bit-band alias,
// the SRAM bit-band alias and the System Control Space, each access at the tick of the
// instruction that makes it, traced and counted. Everything else is a bus error.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "core/access_trace.hpp"
#include "core/guest_errors.hpp"
#include "core/idle_skipper.hpp"
#include "core/run_loop.hpp"
#include "core/peripheral_bus.hpp"
#include "core/scs.hpp"
#include "cpu/cpu.hpp"

namespace velmor {

// The SRAM byte and bit an SRAM alias word stands for: the word at 0x22000000 + 32 x (byte -
// 0x20000000) + 4 x bit. Nothing past the end of the SRAM that exists.
std::optional<std::pair<std::uint32_t, unsigned>> sram_alias_target(std::uint32_t address,
                                                                   std::uint32_t sram_size);

class MemoryMap : public cpu::SystemBus {
 public:
  MemoryMap(std::span<std::uint8_t> sram, PeripheralBus& bus, SystemControlSpace& scs,
            AccessTrace& trace, GuestErrors& errors, IdleSkipper& idle, RunLoop& run_loop)
      : sram_(sram), bus_(bus), scs_(scs), trace_(trace), errors_(errors), idle_(idle),
        run_loop_(run_loop) {}

  std::optional<std::uint32_t> read(std::uint32_t address, unsigned width,
                                    bool privileged) override;
  bool write(std::uint32_t address, unsigned width, std::uint32_t value, bool privileged) override;
  // Loops go to the wait-loop detector, directly: the core calls this on every round.
  LoopAnswer backward_branch(std::uint32_t from, std::uint32_t target,
                             std::uint32_t quiet_rounds_taken) override {
    return idle_.backward_branch(from, target, quiet_rounds_taken);
  }
  // Returns go to the run loop, which makes them inside the core's run when it can.
  Return exception_return(std::uint32_t value, std::uint32_t pc) override {
    return run_loop_.return_in_slice(value, pc);
  }

  // Every access that reached a device, an alias region or the SCS: a wait loop that changes
  // it is not idle.
  std::uint64_t accesses() const { return accesses_; }

 private:
  // The bit-band aliases and the SCS.
  [[gnu::noinline]] std::optional<std::uint32_t> read_elsewhere(std::uint32_t address,
                                                                unsigned width, bool privileged);
  [[gnu::noinline]] bool write_elsewhere(std::uint32_t address, unsigned width,
                                         std::uint32_t value, bool privileged);
  std::optional<std::uint32_t> read_sram_alias(std::uint32_t address, unsigned width,
                                               AccessContext at);
  bool write_sram_alias(std::uint32_t address, unsigned width, std::uint32_t value,
                        AccessContext at);
  std::optional<std::uint32_t> read_scs(std::uint32_t offset, unsigned width, bool privileged,
                                        AccessContext at);
  bool write_scs(std::uint32_t offset, unsigned width, std::uint32_t value, bool privileged,
                 AccessContext at);
  AccessContext begin();

  std::span<std::uint8_t> sram_;
  PeripheralBus& bus_;
  SystemControlSpace& scs_;
  AccessTrace& trace_;
  GuestErrors& errors_;
  IdleSkipper& idle_;
  // Gives each access its tick and hears what it did to the slice (see RunLoop::end_access).
  RunLoop& run_loop_;
  std::uint64_t accesses_ = 0;
};

}  // namespace velmor
