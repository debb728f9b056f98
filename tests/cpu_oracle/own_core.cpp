/*
 * Drives the core under test and turns its exits and registers into the text and CoreState that
 * the lockstep comparison reads. load() has to come first, because it creates the core that run(),
 * state() and set_breakpoints() work on. Breakpoints belong to that core, so they must be set
 * again after each load().
 */
#include "own_core.hpp"

#include <fmt/format.h>

#include <cstring>

#include "memory_layout.hpp"

namespace velmor::oracle {

namespace {

const char* fault_name(cpu::FaultKind kind) {
  switch (kind) {
    case cpu::FaultKind::BusRead:
      return "BusRead";
    case cpu::FaultKind::BusWrite:
      return "BusWrite";
    case cpu::FaultKind::FetchBus:
      return "FetchBus";
    case cpu::FaultKind::FetchNoExecute:
      return "FetchNoExecute";
    case cpu::FaultKind::Unaligned:
      return "Unaligned";
    case cpu::FaultKind::DivideByZero:
      return "DivideByZero";
    case cpu::FaultKind::Undefined:
      return "Undefined";
    case cpu::FaultKind::NoCoprocessor:
      return "NoCoprocessor";
    case cpu::FaultKind::InvalidState:
      return "InvalidState";
  }
  return "?";
}

}  // namespace

OwnCore::OwnCore() : flash_(kFlashSize), sram_(kSramSize) {}
OwnCore::~OwnCore() = default;

void OwnCore::load(std::span<const std::uint8_t> flash, std::span<const std::uint8_t> sram,
                   const CoreState& start) {
  // Both copies take their length from the member buffers, so each span must cover the whole
  // memory.
  std::memcpy(flash_.data(), flash.data(), flash_.size());
  std::memcpy(sram_.data(), sram.data(), sram_.size());
  // A new core each stream: nothing decoded from the last stream survives.
  cpu_ = std::make_unique<cpu::Cpu>(flash_, kFlashBase, sram_, kSramBase, bus_);
  cpu::Registers& regs = cpu_->regs();
  regs = cpu::Registers{};
  regs.r = start.r;
  // start.r[13] is overridden: r13 takes the MSP and the banked slot the PSP, both before
  // set_control() applies the starting CONTROL.
  regs.r[13] = start.msp;
  regs.banked_sp = start.psp;
  regs.set_control(start.control);
  regs.set_apsr(start.apsr);
  regs.itstate = start.itstate;
  regs.primask = start.primask;
  regs.faultmask = start.faultmask;
  regs.basepri = start.basepri & kImplementedPriorityBits;
}

OwnCore::Run OwnCore::run(std::uint64_t budget, bool resume) {
  const cpu::Exit exit = cpu_->run(budget, resume);
  switch (exit.kind) {
    // These exits leave stop empty even when they come before the budget is used up, so a caller
    // has to look at executed to see how far the run got.
    case cpu::ExitKind::Budget:
    case cpu::ExitKind::Unmask:
    case cpu::ExitKind::Breakpoint:
      return {exit.executed, {}};
    case cpu::ExitKind::Fault:
      return {exit.executed, fmt::format("fault {} at 0x{:08x} (address 0x{:08x}, {} bytes)",
                                         fault_name(exit.fault.kind), exit.fault.pc,
                                         exit.fault.address, exit.fault.width)};
    default:
      return {exit.executed, fmt::format("stopped with exit kind {}", static_cast<int>(exit.kind))};
  }
}

CoreState OwnCore::state() const {
  const cpu::Registers& regs = cpu_->regs();
  CoreState s;
  s.r = regs.r;
  s.apsr = regs.apsr();
  s.itstate = regs.itstate;
  // Both stack pointers are reported besides r[13], so a difference in the inactive one shows too.
  s.msp = regs.msp();
  s.psp = regs.psp();
  s.primask = regs.primask;
  s.faultmask = regs.faultmask;
  s.basepri = regs.basepri;
  s.control = regs.control;
  return s;
}

std::uint16_t OwnCore::halfword_at(std::uint32_t address) const {
  const std::uint32_t offset = address - kFlashBase;
  if (offset + 1 >= flash_.size()) return 0;
  // Little-endian: bytes 0x40, 0xF2 give 0xF240.
  return static_cast<std::uint16_t>(flash_[offset] | flash_[offset + 1] << 8);
}

}  // namespace velmor::oracle
