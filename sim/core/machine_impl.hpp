// Inside of Machine, shared by its implementation files: machine.cpp (set-up, memory and
// registers), execution.cpp (the run loop and the Unicorn callbacks), it_block.cpp (IT
// blocks), exceptions.cpp (exception entry and return, faults, lockup), idle_fast_forward.cpp
// (skipping idle waits) and watchpoints.cpp.
#pragma once
#include <unicorn/unicorn.h>

#include <array>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/access_trace.hpp"
#include "core/it_block.hpp"
#include "core/machine.hpp"
#include "core/nvic.hpp"
#include "core/peripheral_bus.hpp"
#include "core/scs.hpp"
#include "core/systick.hpp"
#include "core/wait_loop.hpp"

namespace velmor {

// Throws std::runtime_error "what: Unicorn's message" when a Unicorn call failed.
void check(uc_err err, const char* what);

// A page of this engine's own code, outside the chip's memory map (execute-only, so a firmware
// access there is still a bus error): a CLREX that clears Unicorn's exclusive monitor, which
// no register reaches.
inline constexpr std::uint32_t kMachineCodeBase = 0x60000000;

struct Watchpoint {
  std::uint32_t address;
  std::uint32_t size;
  WatchKind kind;
  uc_hook hook;
};

// A fault raised while an instruction executed; taken once the slice has ended.
struct RaisedFault {
  std::uint32_t cfsr_bits;
  std::optional<std::uint32_t> bus_address;
  std::string cause;
  bool thumb_clear = false;  // the fault leaves EPSR.T clear, and its frame shows it
};

struct Machine::Impl {
  Impl();
  ~Impl();

  // --- execution.cpp
  StopReason run(Tick deadline, std::uint64_t max_instructions, bool stop_after_entry);
  uc_err run_slice(std::uint64_t budget, Tick start);
  std::optional<StopReason> after_slice(uc_err err);
  Tick access_tick() const;
  AccessContext begin_access();
  void end_access();
  void end_slice_after_this_instruction();
  std::optional<StopReason> on_bkpt(std::uint32_t pc);

  // --- it_block.cpp
  // Marks the IT instructions, and those that may lower the interrupt masks, in flash.
  void mark_it_instructions(std::uint32_t address, std::size_t size);
  // kMarkAlign: a load or store that must be aligned; kMarkAlignTrap: only with UNALIGN_TRP.
  // kMarkWfi: WFI, after which the core sleeps.
  static constexpr std::uint8_t kMarkIt = 1, kMarkUnmask = 2, kMarkAlign = 4, kMarkAlignTrap = 8,
                                kMarkWfi = 16;
  // The marks of the instruction at `pc`: from the map in flash, which only the debugger and
  // loading change; decoded from memory anywhere else (SRAM code may rewrite itself).
  std::uint8_t marks_at(std::uint32_t pc) const {
    return pc < it_map.size() * 2 ? it_map[pc >> 1] : decode_marks(pc);
  }
  std::uint8_t decode_marks(std::uint32_t pc) const;
  bool is_it_at(std::uint32_t pc) const { return (marks_at(pc) & kMarkIt) != 0; }
  // Follows the block from an IT instruction at `pc`, or from inside one when `it_left` > 0.
  void track_it_block(std::uint32_t pc, unsigned it_left);
  void follow_it_block(std::uint32_t pc);
  bool breakpoint_in_block() const;
  // Runs a slice that must end inside an IT block, at its budget or at a breakpoint in the
  // block; nothing when neither falls inside it.
  std::optional<uc_err> run_into_it_block(std::uint32_t pc, std::uint64_t budget);

  // --- exceptions.cpp
  bool take_pending_exception();  // true when one was entered
  void enter_exception(int exception, std::uint32_t return_address, bool thumb = true);
  void enter_handler(int exception, std::uint32_t exc_return);
  void exception_return(std::uint32_t exc_return);
  void clear_exclusive_monitor();
  void raise_fault(const RaisedFault& fault, std::uint32_t return_address);
  void enter_lockup(const std::string& cause);
  PriorityMasks masks();
  void power_on_core();
  std::optional<Lockup> describe_handler_loop(std::uint32_t pc) const;

  // --- idle_fast_forward.cpp
  // At a loop head the detector found: probes the loop, then marks it idle or reports a
  // lockup.
  std::optional<StopReason> on_loop_head();
  // In the lockup state nothing executes; time still passes up to the deadline, except in a
  // run counted in instructions, which ends at once.
  std::optional<StopReason> idle_in_lockup(Tick deadline, bool counting_instructions);
  // Asleep after WFI: time passes up to the next event or the deadline, until an interrupt is
  // pending that would preempt with PRIMASK clear.
  std::optional<StopReason> sleep_until_woken(Tick deadline);
  // Counts the whole rounds of the idle loop from core time `from` that end by `end`; the
  // core time after them.
  Tick skip_rounds(Tick from, Tick end, std::uint64_t instruction_limit, std::uint64_t iteration);
  // While the core sits in the loop found idle: skips its whole rounds up to the next event
  // or the deadline; true when it skipped any.
  bool skip_idle_rounds(Tick deadline, std::uint64_t instruction_limit);

  // --- machine.cpp
  // Outside Unicorn a register is read from it once: the copy holds until a write or the next
  // run of Unicorn. While Unicorn runs (its hooks, device accesses) every read goes to it.
  std::uint32_t read_reg(int uc_reg) const;
  void write_reg(int uc_reg, std::uint32_t value);
  // Runs Unicorn from `pc` (see read_reg).
  uc_err start_unicorn(std::uint32_t pc, std::uint64_t until);
  // The 17 core registers in the order of kCoreRegisterIds, in one call into Unicorn.
  void read_core_registers(std::uint32_t* values) const;
  bool read_word(std::uint32_t address, std::uint32_t& value) const;
  // Flash and SRAM are read from the host memory Unicorn runs them in; anything else through
  // Unicorn. False when nothing is mapped there.
  bool read_mem(std::uint32_t address, void* out, std::size_t size) const;

  // --- system_registers.cpp
  // MSP, PSP, CONTROL, PRIMASK, FAULTMASK and BASEPRI in any mode, unprivileged Thread too.
  std::uint32_t read_system_reg(int uc_reg);
  void write_system_reg(int uc_reg, std::uint32_t value);
  bool lift_privilege();
  void do_reset(ResetCause cause);

  // The memory behind flash and SRAM, mapped into Unicorn (see read_mem).
  std::vector<std::uint8_t> flash_memory = std::vector<std::uint8_t>(kFlashSize);
  std::vector<std::uint8_t> sram_memory = std::vector<std::uint8_t>(kSramSize);
  uc_engine* uc = nullptr;
  bool in_unicorn = false;
  // Copies of the registers read since the last write or run (see read_reg).
  mutable std::array<std::uint32_t, UC_ARM_REG_ENDING> register_copy{};
  mutable std::array<std::uint64_t, UC_ARM_REG_ENDING> register_copy_generation{};
  std::uint64_t register_generation = 1;  // 64 bits: never wraps onto an old copy
  Scheduler scheduler;
  SymbolTable symbols;
  AccessTrace trace;
  GuestErrors guest_errors;
  PeripheralBus bus{trace, guest_errors};
  Nvic nvic;
  // A SysTick wrap happens in an event, between instructions: the run loop takes it next.
  SysTick systick{scheduler, [this] { nvic.set_pending(kSysTick); }};
  SystemControlSpace scs{nvic, systick};
  bool loaded = false;

  // Time. Counts of whole slices; the running slice adds slice_executed.
  unsigned ticks_per_instruction = 1;
  std::optional<unsigned> pending_ticks_per_instruction;
  std::uint64_t instructions = 0;
  Tick idle = 0;

  // The running slice: Unicorn executes up to slice_budget instructions from slice_start.
  bool in_slice = false;
  Tick slice_start = 0;
  std::uint64_t slice_executed = 0;
  std::uint64_t slice_budget = 0;
  std::uint32_t current_pc = 0;
  std::optional<std::uint32_t> fetch_fault;      // address of a failed instruction fetch
  std::optional<RaisedFault> data_fault;         // bus error of a data access
  std::optional<std::uint32_t> unmapped_access;  // address Unicorn found unmapped
  bool unmapped_write = false;
  unsigned unmapped_width = 0;
  bool svc_raised = false;
  bool stopped_on_purpose = false;  // the machine asked Unicorn to stop (see stop_emulation)
  bool loop_head_reached = false;
  std::uint64_t mmio_accesses = 0;  // every access to a device, the alias region or the SCS
  bool bkpt_hit = false;
  std::optional<Semihosting> semihosting;
  std::optional<ProgramExit> program_exit;
  bool halting_debug = false;

  // Exceptions: the exception number the core runs (IPSR), the last fault, lockup.
  int ipsr = 0;
  std::string last_fault_cause;
  std::optional<Lockup> lockup;
  bool lockup_reported = false;
  bool locked_up = false;     // the architectural lockup state: the core executes nothing
  bool wfi_executed = false;  // the slice ended on a WFI
  bool sleeping = false;      // after WFI, until an interrupt that would preempt is pending

  // Stops.
  std::atomic<bool> stop_requested{false};
  std::optional<ResetCause> reset_request;
  std::vector<std::function<void(ResetCause)>> reset_listeners;
  unsigned resets = 0;
  std::set<std::uint32_t> breakpoints;
  std::optional<std::uint32_t> resume_breakpoint;  // ignore once: the run resumes there
  bool breakpoint_hit = false;
  std::vector<Watchpoint> watchpoints;
  std::optional<WatchHit> watch_hit;
  bool watch_triggered = false;

  // IT blocks: which flash halfwords hold an IT instruction (or one that may unmask
  // interrupts, see kMarkUnmask), and the block being followed.
  std::vector<std::uint8_t> it_map;
  ItBlock it;
  bool it_exit_slice = false;  // the slice ends inside a block at an exit address

  // Idle fast-forward.
  bool fast_forward = true;
  WaitLoopDetector loops;
  struct LoopProbe {
    std::array<std::uint32_t, 18> registers{};  // see snapshot_register()
    std::uint64_t mmio_accesses = 0;
    int ipsr = 0;
    LoopBody body;
  } probe;
  std::uint64_t probe_start_instructions = 0;
  // A loop found idle stays idle while nothing but time passes: after an event that left
  // the core alone, its rounds are skipped again without probing it anew.
  struct IdleLoop {
    bool active = false;
    std::uint32_t head = 0, end = 0;  // the body: [head, end)
    std::uint64_t iteration = 0;      // instructions a round
    std::uint64_t mmio_accesses = 0;
  } idle_loop;
};

}  // namespace velmor
