// The core probe program (tests/targets/core_probe.S) on a bare Machine, with a test device
// that raises interrupt lines at chosen ticks.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/machine.hpp"
#include "harness/call.hpp"

namespace velmor::testing {

inline const std::string kProbeElf = std::string(VELMOR_TARGETS_DIR) + "/core_probe.elf";

// Registers of the probe device at 0x40001000.
inline constexpr regmap::Register kProbeRegisters[] = {
    {"CTRL", 0x0, 4, 0x00000000, true, true}, {"ACK", 0x4, 4, 0, false, true},
    {"HALF", 0x8, 2, 0x1234, true, true},     {"BYTE", 0xA, 1, 0x5A, true, true},
    {"WORD", 0xC, 4, 0x00F0F00F, true, true}, {"STATUS", 0x10, 2, 0x0000, true, false},
};
inline constexpr regmap::Peripheral kProbePeripheral{"PROBE", "PROBE", 0x40001000, 0x20,
                                                     kProbeRegisters};
inline constexpr std::uint32_t kProbeBase = 0x40001000;

// Plain registers; writing bit n of ACK lowers interrupt line n.
class ProbeDevice : public Device {
 public:
  ProbeDevice(Scheduler& scheduler, InterruptSink& irq) : scheduler_(scheduler), irq_(irq) {
    reset();
  }
  std::uint32_t read(std::uint32_t offset, unsigned) override {
    ++reads;
    return regs_[offset / 2];
  }
  void write(std::uint32_t offset, unsigned, std::uint32_t value) override {
    ++writes;
    if (offset == 0x4) {
      for (int n = 0; n < 32; ++n) {
        if (value & (1u << n)) irq_.set_irq_level(n, false);
      }
      return;
    }
    regs_[offset / 2] = value;
  }
  void reset() override {
    regs_.fill(0);
    for (const auto& r : kProbeRegisters) regs_[r.offset / 2] = r.reset;
  }
  void raise_at(Tick when, int irq) {
    scheduler_.schedule_at(when, [this, irq] { irq_.set_irq_level(irq, true); });
  }
  std::uint32_t value(std::uint32_t offset) const { return regs_[offset / 2]; }
  void set(std::uint32_t offset, std::uint32_t value) { regs_[offset / 2] = value; }

  int reads = 0;
  int writes = 0;

 private:
  Scheduler& scheduler_;
  InterruptSink& irq_;
  std::array<std::uint32_t, 16> regs_{};
};

// A bare Machine with the probe device mapped and the probe program loaded and reset, for a
// test that compares runs of its own.
struct ProbeMachine {
  ProbeMachine() {
    machine.map_device(kProbePeripheral, probe);
    machine.load_elf(kProbeElf);
    machine.reset();
  }
  Machine machine;
  ProbeDevice probe{machine.scheduler(), machine};
};

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.map_device(kProbePeripheral, probe);
    machine.load_elf(kProbeElf);
    machine.reset();
  }
  std::uint32_t global(const char* name, unsigned index = 0) {
    std::uint32_t value = 0;
    machine.read_memory(machine.symbols().find(name)->address + 4 * index, &value, 4);
    return value;
  }
  std::uint32_t address_of(const char* name) { return machine.symbols().find(name)->address; }

  Machine machine;
  ProbeDevice probe{machine.scheduler(), machine};
};

}  // namespace velmor::testing
