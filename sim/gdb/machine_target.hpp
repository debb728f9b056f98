// The debugger's view of a Machine.
#pragma once
#include <functional>
#include <utility>

#include "core/machine.hpp"
#include "gdb/debug_target.hpp"

namespace velmor::gdb {

class MachineTarget : public DebugTarget {
 public:
  // `reset` is what `monitor reset` does; Machine::reset(PowerOn) when empty.
  MachineTarget(Machine& machine, std::function<void()> reset);

  std::uint32_t reg(int n) override { return machine_.reg(n); }
  void set_reg(int n, std::uint32_t value) override { machine_.set_reg(n, value); }
  // Reserved bytes inside a peripheral's register block (up to its last word) and words of the
  // System Control Space that no register answers read as 0, so that GDB can show a whole block
  // (`print *pQEL_UART`, `x/64wx 0xE000E000`); addresses that no block decodes still fail.
  bool read_memory(std::uint32_t address, void* out, std::size_t size) override;
  bool write_memory(std::uint32_t address, const void* data, std::size_t size) override {
    return machine_.write_memory(address, data, size);
  }
  // Flash (erased and written in 1 KB blocks by `load`), SRAM and its bit-band alias, the
  // peripherals and their alias, the System Control Space.
  std::vector<MemoryMapEntry> memory_map() override;

  bool add_breakpoint(std::uint32_t address) override {
    machine_.add_breakpoint(address);
    return true;
  }
  void remove_breakpoint(std::uint32_t address) override { machine_.remove_breakpoint(address); }
  bool add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) override;
  void remove_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) override {
    machine_.remove_watchpoint(address, size, kind);
  }

  void set_reset(std::function<void()> reset) { reset_ = std::move(reset); }

  Halt step() override;
  Halt run_for(Tick ticks) override;
  void reset() override;
  std::string describe_time() override;

 private:
  Halt halt_from(StopReason reason, HaltReason otherwise);

  Machine& machine_;
  std::function<void()> reset_;
};

}  // namespace velmor::gdb
