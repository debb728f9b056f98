// The parts of the machine and who owns what:
//   cpu (cpu/)        registers, decoded blocks, execution
//   memory_map        the accesses beyond flash and SRAM: devices, aliases, the SCS
//   exception_model   entry, return, escalation, lockup
//   idle_skipper      wait loops proven idle
//   run_loop          time, instruction counts, idle time, why a run ends
// machine.cpp holds the public API on top of them.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/access_trace.hpp"
#include "core/exception_model.hpp"
#include "core/execution_recorder.hpp"
#include "core/idle_skipper.hpp"
#include "core/machine.hpp"
#include "core/memory_map.hpp"
#include "core/nvic.hpp"
#include "core/peripheral_bus.hpp"
#include "core/run_loop.hpp"
#include "core/scs.hpp"
#include "core/systick.hpp"
#include "cpu/cpu.hpp"

namespace velmor {

struct Machine::Impl {
  Impl();

  void do_reset(ResetCause cause);
  // An instruction halfword of flash or SRAM, for the code analyses.
  std::optional<std::uint16_t> fetch_halfword(std::uint32_t address) const;
  bool read_mem(std::uint32_t address, void* out, std::size_t size) const;
  void watchpoints_changed();
  // Before a change that a proven wait loop must notice (registers or memory written from
  // outside, breakpoints, watchpoints, new code): the core runs what the fast-forward owes it
  // on what it would have seen (RunLoop::catch_up), then the epoch moves on and no remembered
  // probe stands for one that would see the change.
  void change_under_the_core();

  std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(kFlashSize, 0xFF);
  std::vector<std::uint8_t> sram = std::vector<std::uint8_t>(kSramSize, 0);
  Scheduler scheduler;
  SymbolTable symbols;
  AccessTrace trace;
  GuestErrors guest_errors;
  PeripheralBus bus{trace, guest_errors};
  Nvic nvic;
  // A SysTick wrap happens in an event, between instructions: the run loop takes it next.
  SysTick systick{scheduler, [this] { nvic.set_pending(kSysTick); }};
  SystemControlSpace scs{nvic, systick};
  // Counts the changes a proven wait loop must notice (see core/idle_skipper.hpp).
  std::uint64_t epoch = 1;
  IdleSkipper idle;
  MemoryMap map;
  cpu::Cpu cpu;
  ExceptionModel exceptions;
  RunLoop run_loop{*this};
  // Set while a run is counted for coverage or a profile (Machine::record_execution).
  std::unique_ptr<ExecutionRecorder> recorder;

  bool loaded = false;
  bool fast_forward = true;
  std::optional<Semihosting> semihosting;
  std::optional<ProgramExit> program_exit;
  bool halting_debug = false;
  // Where a function the harness calls returns to (see Machine::set_call_return).
  std::optional<std::uint32_t> call_return;

  std::set<std::uint32_t> breakpoints;
  struct Watchpoint {
    std::uint32_t address, size;
    WatchKind kind;
  };
  std::vector<Watchpoint> watchpoints;
  std::optional<WatchHit> watch_hit;

  std::vector<std::function<void(ResetCause)>> reset_listeners;
  unsigned resets = 0;
};

}  // namespace velmor
