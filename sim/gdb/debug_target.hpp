// What the debugger session needs of the emulated core. MachineTarget implements it over a
// Machine; tests use a small fake.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.hpp"

namespace velmor::gdb {

// Registers as the session numbers them: 0-12, 13 SP, 14 LR, 15 PC, 16 xPSR, then the system
// registers 17 MSP, 18 PSP, 19 PRIMASK, 20 BASEPRI, 21 FAULTMASK, 22 CONTROL (Machine's order).
inline constexpr int kCoreRegisters = 17;
inline constexpr int kXpsr = 16;
inline constexpr int kFirstSystemRegister = 17;
inline constexpr int kRegisterCount = 23;

// A range of the target's memory as GDB's memory map names it. GDB's `load` erases and writes
// flash with vFlashErase and vFlashWrite, in blocks of `block_size`; "ram" is any range read and
// written directly, peripheral registers included.
struct MemoryMapEntry {
  enum class Kind { Flash, Ram };
  Kind kind;
  std::uint32_t start;
  std::uint32_t length;
  std::uint32_t block_size = 0;  // flash only
};

enum class HaltReason {
  None,     // the slice ran out; the target keeps running
  Stepped,  // one instruction (or exception entry) done
  Breakpoint,
  Watchpoint,  // see Halt::watch
  Lockup,      // the core sits in a handler's endless loop (see Halt::detail)
  Requested,   // someone outside the debugger asked the emulator to stop
};

struct Halt {
  HaltReason reason = HaltReason::None;
  WatchHit watch;      // for Watchpoint
  std::string detail;  // for Lockup: handler and cause
};

class DebugTarget {
 public:
  virtual ~DebugTarget() = default;

  virtual std::uint32_t reg(int n) = 0;
  virtual void set_reg(int n, std::uint32_t value) = 0;
  virtual bool read_memory(std::uint32_t address, void* out, std::size_t size) = 0;
  virtual bool write_memory(std::uint32_t address, const void* data, std::size_t size) = 0;
  // Every range that read_memory and write_memory reach, in address order.
  virtual std::vector<MemoryMapEntry> memory_map() = 0;

  // False when the target cannot place it.
  virtual bool add_breakpoint(std::uint32_t address) = 0;
  virtual void remove_breakpoint(std::uint32_t address) = 0;
  virtual bool add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) = 0;
  virtual void remove_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) = 0;

  virtual Halt step() = 0;
  // Runs for at most `ticks` of simulated time.
  virtual Halt run_for(Tick ticks) = 0;

  virtual void reset() = 0;
  // One line for `monitor time`.
  virtual std::string describe_time() = 0;
};

}  // namespace velmor::gdb
