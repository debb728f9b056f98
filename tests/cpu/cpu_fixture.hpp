// A bare core for the tests: 128 KB of flash at 0, 8 KB of SRAM at 0x20000000, and a bus that
// answers at 0x40000000-0x40000FFF (a register file) and records every access.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cpu/cpu.hpp"
#include "cpu/decode.hpp"

namespace velmor::cpu::testing {

inline constexpr std::uint32_t kSram = 0x20000000, kSramSize = 0x2000;
inline constexpr std::uint32_t kDevice = 0x40000000;

// Thumb-2 machine code for `source` (unified syntax), assembled by arm-none-eabi-as.
std::vector<std::uint8_t> assemble(const std::string& source);

struct BusAccess {
  std::uint32_t address;
  unsigned width;
  bool write;
  bool privileged;
  std::uint64_t executed;  // Cpu::executed() at the access
  std::uint32_t pc;        // Cpu::current_pc() at the access
};

class RecordingBus : public SystemBus {
 public:
  std::optional<std::uint32_t> read(std::uint32_t address, unsigned width,
                                    bool privileged) override;
  bool write(std::uint32_t address, unsigned width, std::uint32_t value, bool privileged) override;
  LoopAnswer backward_branch(std::uint32_t, std::uint32_t, std::uint32_t taken) override {
    quiet_rounds_taken += taken;
    if (on_loop) on_loop();
    return {stop_at_loops, quiet_rounds};
  }
  Return exception_return(std::uint32_t value, std::uint32_t pc) override {
    return on_return ? on_return(value, pc) : Return::Later;
  }

  Cpu* cpu = nullptr;
  std::map<std::uint32_t, std::uint32_t> registers;
  std::vector<BusAccess> accesses;
  std::function<void()> on_access;  // called inside each access
  std::function<void()> on_loop;    // called inside each backward_branch
  // Answers each exception return; none: Return::Later.
  std::function<Return(std::uint32_t value, std::uint32_t pc)> on_return;
  bool stop_at_loops = false;
  std::uint32_t quiet_rounds = 0;        // what each answer lets the core take unasked
  std::uint64_t quiet_rounds_taken = 0;  // what the core said it took
};

class CpuTest : public ::testing::Test {
 protected:
  CpuTest();
  // Assembles `source` to `address` (flash or SRAM) and points the PC at it.
  void load(const std::string& source, std::uint32_t address = 0x100);
  Exit run(std::uint64_t budget = 1000, bool resume = false) { return cpu.run(budget, resume); }
  std::uint32_t& reg(unsigned n) { return cpu.regs().r[n]; }
  std::uint32_t sram_word(std::uint32_t address) const;
  void enter_handler(std::uint16_t exception = 3) { cpu.regs().set_ipsr(exception); }
  void make_unprivileged() { cpu.regs().set_control(control::kUnprivileged); }

  std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(0x20000, 0xFF);
  std::vector<std::uint8_t> sram = std::vector<std::uint8_t>(kSramSize, 0);
  RecordingBus bus;
  Cpu cpu;
};

}  // namespace velmor::cpu::testing
