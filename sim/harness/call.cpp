/*
 * Calls a firmware function from the host by loading the core registers as a caller would and
 * running until it returns to a sentinel address. The result is gathered before the registers are
 * put back, since restoring them overwrites r0. Global access shares the symbol lookup but runs no
 * instructions.
 */
#include "harness/call.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace velmor {

namespace {

Symbol require_symbol(const Machine& m, std::string_view name) {
  auto s = m.symbols().find(name);
  if (!s) throw std::runtime_error("no symbol '" + std::string(name) + "' in the firmware");
  return *s;
}

std::string stop_text(StopReason reason) {
  switch (reason) {
    case StopReason::Deadline:
      return "did not return within the instruction budget";
    case StopReason::Breakpoint:
      return "stopped at a breakpoint";
    case StopReason::Watchpoint:
      return "stopped at a watchpoint";
    case StopReason::Requested:
      return "was stopped";
    case StopReason::Locked:
      return "locked up";
    case StopReason::Returned:
      return "returned";
    case StopReason::Exited:
      return "ended the program through semihosting";
  }
  return "stopped";
}

}  // namespace

CallResult call_function(Machine& m, std::string_view function,
                         std::initializer_list<std::uint32_t> args,
                         std::uint64_t max_instructions) {
  // The symbol and the argument count are checked before any register changes, so these two errors
  // leave the machine untouched.
  Symbol fn = require_symbol(m, function);
  if (args.size() > 4) throw std::invalid_argument("at most four arguments go in registers");
  // The caller's registers come back afterwards, so a call does not disturb a running image.
  std::array<std::uint32_t, 17> saved{};
  for (int r = 0; r <= 16; ++r) saved[r] = m.reg(r);
  int n = 0;
  for (std::uint32_t a : args) m.set_reg(n++, a);
  std::uint32_t sp = m.reg(13);
  // The stack grows down from its pointer, so the very end of SRAM is a valid start but its base
  // leaves no room.
  if (sp <= kSramBase || sp > kSramBase + kSramSize) {
    // Not reset yet: use the initial stack pointer of the vector table.
    std::uint32_t initial = 0;
    m.read_memory(kFlashBase, &initial, 4);
    // AAPCS wants the stack 8-byte aligned at a call: an initial 0x20001FFC becomes 0x20001FF8.
    m.set_reg(13, initial & ~7u);
  }
  // Bit 0 marks Thumb state, which a return through lr needs on an M-profile core.
  m.set_reg(14, kReturnSentinel | 1);
  m.set_reg(15, fn.address);
  bool recording = m.trace_enabled();
  m.set_trace_enabled(true);
  // Accesses already recorded stay in front of this index, so the copy below takes only those of
  // this call.
  std::size_t first = m.trace().size();
  std::uint64_t instructions_before = m.instructions();
  m.set_call_return(kReturnSentinel);
  StopReason reason = m.run_instructions(max_instructions);
  // Cleared before anything below can throw, so that later runs do not keep the return address
  // armed.
  m.set_call_return(std::nullopt);
  CallResult result;
  result.r0 = m.reg(0);
  result.instructions = m.instructions() - instructions_before;
  result.trace.assign(m.trace().begin() + static_cast<std::ptrdiff_t>(first), m.trace().end());
  if (!recording) {
    // Leave the machine's own record as the caller had it: off, so without this call.
    m.clear_trace();
    m.set_trace_enabled(false);
  }
  if (reason != StopReason::Returned) {
    // The machine stays where it stopped, for the caller to look at.
    std::string text = fn.name + " " + stop_text(reason);
    if (auto lock = m.lockup(); lock && reason == StopReason::Locked) {
      text += " in " + lock->handler + ": " + lock->cause;
    }
    throw std::runtime_error(text);
  }
  // Only registers are restored; what the function wrote to memory stays.
  for (int r = 0; r <= 16; ++r) m.set_reg(r, saved[r]);
  return result;
}

std::uint32_t read_global(Machine& m, std::string_view symbol, unsigned width) {
  Symbol s = require_symbol(m, symbol);
  std::uint32_t value = 0;
  // The value starts at zero, so a narrow read is zero-extended: on a little-endian host, one byte
  // 0xFF gives 255, not -1.
  if (width > 4 || !m.read_memory(s.address, &value, width)) {
    throw std::runtime_error("cannot read " + std::to_string(width) + " bytes of " + s.name);
  }
  return value;
}

void write_global(Machine& m, std::string_view symbol, unsigned width, std::uint32_t value) {
  Symbol s = require_symbol(m, symbol);
  // Takes the low bytes of the value on a little-endian host: 0x1234 with width 1 stores 0x34.
  if (width > 4 || !m.write_memory(s.address, &value, width)) {
    throw std::runtime_error("cannot write " + std::to_string(width) + " bytes of " + s.name);
  }
}

}  // namespace velmor
