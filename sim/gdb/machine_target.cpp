/*
 * Carries the debugger's requests to the emulated machine and turns the machine's stop reasons
 * into the halts the debug session reports. Stepping and running share one translation, which also
 * fetches the watchpoint hit or the lockup text from the machine. Memory reads are more lenient
 * than writes, filling some gaps with zeros. Building the target switches the machine to halting
 * debug.
 */
#include "gdb/machine_target.hpp"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "core/peripheral_bus.hpp"
#include "core/scs.hpp"
#include "regmap/register_map.hpp"

namespace velmor::gdb {

MachineTarget::MachineTarget(Machine& machine, std::function<void()> reset)
    : machine_(machine), reset_(std::move(reset)) {
  // A debugger is there to halt the core: a BKPT stops for it instead of faulting.
  machine_.set_halting_debug(true);
}

// `otherwise` is what reaching the deadline means to the caller: Stepped after a single step, None
// after a run slice, which tells the session to keep going.
Halt MachineTarget::halt_from(StopReason reason, HaltReason otherwise) {
  Halt halt;
  switch (reason) {
    case StopReason::Breakpoint:
    case StopReason::Returned:
      halt.reason = HaltReason::Breakpoint;
      break;
    case StopReason::Watchpoint:
      halt.reason = HaltReason::Watchpoint;
      if (const auto hit = machine_.watch_hit()) halt.watch = *hit;
      break;
    case StopReason::Locked:
      halt.reason = HaltReason::Lockup;
      if (const auto lockup = machine_.lockup()) {
        halt.detail = lockup->cause.empty() ? lockup->handler
                                            : fmt::format("{}: {}", lockup->handler, lockup->cause);
      }
      break;
    case StopReason::Requested:
      halt.reason = HaltReason::Requested;
      break;
    // A finished program is passed on as a lockup, so the session prints the detail on GDB's
    // console and reports a SIGSEGV stop.
    case StopReason::Exited:
      halt.reason = HaltReason::Lockup;
      if (const auto exit = machine_.program_exit()) {
        halt.detail = exit->error.empty()
                          ? fmt::format("program exited with status {}", exit->status)
                          : exit->error;
      }
      break;
    case StopReason::Deadline:
      halt.reason = otherwise;
      break;
  }
  return halt;
}

bool MachineTarget::read_memory(std::uint32_t address, void* out, std::size_t size) {
  // The whole range is tried first; only if that fails is it read byte by byte to find the gaps.
  // When the result is false, `out` may already be partly overwritten.
  if (machine_.read_memory(address, out, size)) return true;
  auto* bytes = static_cast<std::uint8_t*>(out);
  for (std::size_t k = 0; k < size; ++k) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(k);
    if (machine_.read_memory(at, &bytes[k], 1)) continue;
    // The word test covers the padding at the end of the block's C struct.
    const bool in_scs = at >= kScsBase && at - kScsBase < kScsSize;
    // Rounding down tests the containing word: an address ending in 0x1E is also tried as 0x1C.
    if (!in_scs && !regmap::peripheral_at(at) && !regmap::peripheral_at(at & ~3u)) return false;
    bytes[k] = 0;
  }
  return true;
}

std::vector<MemoryMapEntry> MachineTarget::memory_map() {
  using Kind = MemoryMapEntry::Kind;
  constexpr std::uint32_t kFlashBlock = 0x400;
  constexpr std::uint32_t kAliasWordsPerByte = 8 * 4;  // one alias word per bit
  // Only the flash entry has a block size. Session::in_flash() uses this same list to decide where
  // flash packets may write. Each SRAM byte takes 32 bytes of alias: eight bits, one four-byte
  // word for each.
  return {{Kind::Flash, kFlashBase, kFlashSize, kFlashBlock},
          {Kind::Ram, kSramBase, kSramSize},
          {Kind::Ram, kSramBitbandBase, kSramSize * kAliasWordsPerByte},
          {Kind::Ram, kPeripheralBase, kPeripheralSize},
          {Kind::Ram, kBitbandBase, kBitbandSize},
          {Kind::Ram, kScsBase, kScsSize}};
}

bool MachineTarget::add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) {
  try {
    machine_.add_watchpoint(address, size, kind);
    return true;
  } catch (const std::exception&) {
    return false;  // the debugger hears E01
  }
}

Halt MachineTarget::step() {
  return halt_from(machine_.step(), HaltReason::Stepped);
}

Halt MachineTarget::run_for(Tick ticks) {
  // run_until() takes an absolute time, so the slice is added to the current tick count.
  return halt_from(machine_.run_until(machine_.now() + ticks), HaltReason::None);
}

void MachineTarget::reset() {
  if (reset_) {
    reset_();
  } else {
    machine_.reset(ResetCause::PowerOn);
  }
}

std::string MachineTarget::describe_time() {
  const Tick now = machine_.now();
  return fmt::format(
      "simulated time {:.9f} s: {} ticks of the 16 MHz oscillator (62.5 ns each), {} instructions",
      ticks_to_seconds(now), now, machine_.instructions());
}

}  // namespace velmor::gdb
