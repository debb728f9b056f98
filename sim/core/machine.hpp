// The emulated Cortex-M3 of the Velmor with its bus: the core of cpu/ executes the instructions;
// the memory map, NVIC, exceptions, bit-band, time and reset are modelled here (the parts are
// listed in core/machine_parts.hpp, the path of an instruction in docs/architecture.md).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/device.hpp"
#include "core/execution_record.hpp"
#include "core/scheduler.hpp"
#include "core/semihosting.hpp"
#include "core/symbols.hpp"
#include "core/time.hpp"
#include "regmap/register_map.hpp"

namespace velmor {

// Flash and SRAM sizes of the emulated part (the firmware needs 1104 bytes of SRAM).
inline constexpr std::uint32_t kFlashBase = 0x00000000;
inline constexpr std::uint32_t kFlashSize = 128 * 1024;
inline constexpr std::uint32_t kSramBase = 0x20000000;
inline constexpr std::uint32_t kSramSize = 8 * 1024;
// The bit-band alias of SRAM: the word at 0x22000000 + 32 x (byte - 0x20000000) + 4 x bit is
// that bit of the SRAM byte. Only the alias words of the SRAM that exists answer.
inline constexpr std::uint32_t kSramBitbandBase = 0x22000000;
inline constexpr std::uint32_t kSramBitbandSize = 0x02000000;
// Where a function called by the harness returns to: nothing executable is there, and while
// the harness waits for the call (Machine::set_call_return) the fetch from it ends the run with
// StopReason::Returned. At any other time it is the fault it is on the chip.
inline constexpr std::uint32_t kReturnSentinel = 0xF0000000;

// One access that reached a device, the bit-band alias region or the System Control Space.
struct BusAccess {
  Tick tick = 0;
  std::uint32_t pc = 0;       // address of the instruction that made the access
  std::uint32_t address = 0;  // as the CPU issued it (an alias address for bit-band accesses)
  std::uint8_t width = 0;     // bytes
  bool write = false;
  std::uint32_t value = 0;
  std::string_view peripheral;  // "GP1", "SPI0", "UART", "CLKCTL", "WDT", "NVIC", ...
  std::string_view reg;         // register name; "T3CON.5" is bit 5 of T3CON (alias access)
  bool bitband = false;         // the access came through the bit-band alias region
  // The register read or write that the bit-band logic made for the alias access just before
  // it in the trace (bitband is set too; address and width are the register's).
  bool from_alias = false;
};

// Why a run stopped.
enum class StopReason {
  Deadline,    // the tick or instruction budget was reached
  Breakpoint,  // a breakpoint address was about to execute
  Watchpoint,  // a watched address was accessed (see watch_hit())
  Requested,   // request_stop() was called
  Locked,      // the core sits in a handler's endless loop (see lockup())
  Returned,    // a call_function() call returned
  Exited,      // the program ended through semihosting (see program_exit())
};

// A firmware that ended in a handler's endless loop.
struct Lockup {
  std::string handler;  // symbol of the loop, e.g. "HardFault_Handler"
  std::string cause;    // e.g. "bus error: read of 0x50000000 at pc 0x000001a4"
  std::uint32_t pc = 0;
};

enum class WatchKind { Write, Read, Access };

struct WatchHit {
  std::uint32_t address = 0;
  WatchKind kind = WatchKind::Write;
  std::uint32_t pc = 0;
};

class Machine : public InterruptSink, public ResetSink {
 public:
  Machine();
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Loads the PT_LOAD segments of a firmware ELF and keeps its symbols. Throws ElfError
  // (core/elf_loader.hpp) whose what() is one line: "FILE: reason".
  void load_elf(const std::string& path);
  const SymbolTable& symbols() const;

  // Maps a device over the peripheral's window; the register map checks widths and names
  // the registers in the trace.
  void map_device(const regmap::Peripheral& peripheral, Device& device);

  // Power-on or external reset: devices back to reset values, core from the vector table.
  // SRAM keeps its contents. reset() acts at once; request_reset() at the next boundary.
  void reset(ResetCause cause = ResetCause::PowerOn);
  void request_reset(ResetCause cause) override;
  // Called after every reset, so that a board can re-wire what reset cleared.
  void on_reset(std::function<void(ResetCause)> fn);
  unsigned reset_count() const;

  // Interrupt lines of the 40 device interrupts.
  void set_irq_level(int irq, bool high) override;

  // Time. The clock model says how many ticks one instruction takes (2^CD).
  Scheduler& scheduler();
  Tick now() const;
  void set_ticks_per_instruction(unsigned ticks);
  std::uint64_t instructions() const;
  // Ticks the core spent in a detected wait loop (polling with nothing changing).
  Tick idle_ticks() const;
  // Idle fast-forward skips the iterations of such a loop up to the next event; the result
  // is the same as spinning through them. On by default; off for comparisons.
  void set_fast_forward(bool on);

  // Semihosting: with settings, `bkpt 0xab` is a semihosting call (core/semihosting.hpp);
  // without, it is a BKPT like any other. A call that ends the program stops the run with
  // StopReason::Exited and program_exit() says how it ended.
  void set_semihosting(std::optional<SemihostingSettings> settings);
  std::optional<ProgramExit> program_exit() const;
  // Halting debug, on while a debugger is attached: a BKPT halts the core on it (the run
  // stops with StopReason::Breakpoint). Off, as on a chip with no debugger, a BKPT is a
  // HardFault with HFSR.DEBUGEVT.
  void set_halting_debug(bool on);

  // While set, a Thread-mode fetch from `address` ends the run with StopReason::Returned: a
  // function the harness called has returned there (see kReturnSentinel).
  void set_call_return(std::optional<std::uint32_t> address);

  // Running. Each returns why it stopped; events fire at exact instruction boundaries.
  StopReason run_until(Tick deadline);
  StopReason run_instructions(std::uint64_t count);
  StopReason step();    // exactly one instruction (or exception entry)
  void request_stop();  // safe from a signal handler or another thread
  std::optional<Lockup> lockup() const;

  // Core registers: 0-12, 13 SP, 14 LR, 15 PC, 16 xPSR; then the system registers
  // (kRegMsp..kRegControl), as MRS and MSR reach them from privileged code.
  static constexpr int kRegMsp = 17, kRegPsp = 18, kRegPrimask = 19, kRegBasepri = 20,
                       kRegFaultmask = 21, kRegControl = 22, kRegisterCount = 23;
  std::uint32_t reg(int n) const;
  void set_reg(int n, std::uint32_t value);

  // Debugger and test access to memory. Device registers are reached through Device::peek()
  // for reads and Device::write() for writes; nothing is traced. False where nothing answers.
  bool read_memory(std::uint32_t address, void* out, std::size_t size);
  bool write_memory(std::uint32_t address, const void* data, std::size_t size);

  // Breakpoints and watchpoints for the debugger and the test harness.
  void add_breakpoint(std::uint32_t address);
  void remove_breakpoint(std::uint32_t address);
  void add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind);
  void remove_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind);
  std::optional<WatchHit> watch_hit() const;

  // The access trace. Observers see every access as it happens, whether recording is on or not.
  void set_trace_enabled(bool on);
  bool trace_enabled() const;
  const std::vector<BusAccess>& trace() const;
  void clear_trace();
  void add_access_observer(std::function<void(const BusAccess&)> fn);

  // Guest errors (core/guest_errors.hpp) since the machine was made, and a listener for each.
  std::uint64_t guest_error_count() const;
  void on_guest_error(std::function<void(const GuestError&)> fn);

  // Counting for coverage and profiles (core/execution_record.hpp): from now on every
  // instruction the core runs is counted by address, calls and exceptions are followed, and
  // idle time is charged to the instructions that waited. Call after load_elf. A run that does
  // not ask is not slowed.
  void record_execution();
  // What was counted so far; nothing unless record_execution() was called.
  std::optional<ExecutionRecord> execution_record() const;

  // The implementation: the parts of core/machine_parts.hpp.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor
