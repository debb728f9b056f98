// Machine: set-up of the emulated chip, memory and register access, and the public API, on the
// parts of core/machine_parts.hpp.
#include <cstring>
#include <stdexcept>

#include "core/elf_loader.hpp"
#include "core/machine_parts.hpp"

namespace velmor {

namespace {

constexpr MemoryRegion kMemory[] = {{kFlashBase, kFlashSize}, {kSramBase, kSramSize}};

bool in_region(std::uint32_t address, std::uint32_t base, std::uint32_t size) {
  return address - base < size;
}

}  // namespace

Machine::Impl::Impl()
    : idle(epoch, CodeMemory{flash, kFlashBase, sram, kSramBase}),
      map(sram, bus, scs, trace, guest_errors, idle, run_loop),
      cpu(flash, kFlashBase, sram, kSramBase, map),
      exceptions(cpu, sram, nvic, scs, symbols, epoch) {
  nvic.reset();
  scs.reset();
}

std::optional<std::uint16_t> Machine::Impl::fetch_halfword(std::uint32_t address) const {
  std::uint16_t hw = 0;
  if (!read_mem(address, &hw, 2)) return std::nullopt;
  return hw;
}

bool Machine::Impl::read_mem(std::uint32_t address, void* out, std::size_t size) const {
  auto inside = [address, size](std::uint32_t base, std::uint32_t length) {
    return size <= length && address - base <= length - size;
  };
  if (inside(kFlashBase, kFlashSize)) {
    std::memcpy(out, flash.data() + (address - kFlashBase), size);
  } else if (inside(kSramBase, kSramSize)) {
    std::memcpy(out, sram.data() + (address - kSramBase), size);
  } else {
    return false;
  }
  return true;
}

void Machine::Impl::do_reset(ResetCause cause) {
  run_loop.catch_up();  // the owed instructions ran before the reset, and are recorded so
  bus.reset_devices();
  nvic.reset();
  scs.reset();
  idle.clear();
  cpu.forget_quiet_rounds();
  exceptions.clear();
  run_loop.wake();
  run_loop.forget_resume();
  program_exit.reset();
  if (semihosting) semihosting->reset(scheduler.now());
  if (recorder) recorder->reset();
  exceptions.power_on();
  ++resets;
  for (auto& listener : reset_listeners) listener(cause);
}

void Machine::Impl::change_under_the_core() {
  run_loop.catch_up();
  ++epoch;
  idle.forget_remembered_round();
}

void Machine::Impl::watchpoints_changed() {
  change_under_the_core();  // a proven loop's rounds must not be skipped past a watchpoint
  std::vector<cpu::Watch> watches;
  for (const auto& w : watchpoints) {
    watches.push_back({w.address, w.size, w.kind != WatchKind::Write, w.kind != WatchKind::Read});
  }
  cpu.set_watchpoints(std::move(watches));
}

Machine::Machine() : impl_(std::make_unique<Impl>()) {}
Machine::~Machine() = default;

void Machine::load_elf(const std::string& path) {
  ElfImage image = read_elf(path, kMemory);
  auto& m = *impl_;
  m.change_under_the_core();
  // Erased flash reads as 0xFF; SRAM starts cleared so that runs are repeatable.
  std::fill(m.flash.begin(), m.flash.end(), 0xFF);
  std::fill(m.sram.begin(), m.sram.end(), 0);
  for (const auto& seg : image.segments) {
    auto& memory = seg.address >= kSramBase ? m.sram : m.flash;
    const std::uint32_t base = seg.address >= kSramBase ? kSramBase : kFlashBase;
    std::copy(seg.bytes.begin(), seg.bytes.end(), memory.begin() + (seg.address - base));
  }
  m.cpu.invalidate(kFlashBase, kFlashSize);
  m.cpu.invalidate(kSramBase, kSramSize);
  m.symbols = std::move(image.symbols);
  m.loaded = true;
  m.idle.clear();
  m.cpu.forget_quiet_rounds();
}

const SymbolTable& Machine::symbols() const {
  return impl_->symbols;
}

void Machine::map_device(const regmap::Peripheral& peripheral, Device& device) {
  if (!in_region(peripheral.base, kPeripheralBase, kPeripheralSize)) {
    throw std::invalid_argument(std::string(peripheral.name) +
                                " lies outside the peripheral region 0x40000000-0x400FFFFF");
  }
  impl_->bus.map(peripheral, device);
}

void Machine::reset(ResetCause cause) {
  impl_->do_reset(cause);
}

void Machine::request_reset(ResetCause cause) {
  impl_->run_loop.request_reset(cause);
}

void Machine::on_reset(std::function<void(ResetCause)> fn) {
  impl_->reset_listeners.push_back(std::move(fn));
}

unsigned Machine::reset_count() const {
  return impl_->resets;
}

void Machine::set_irq_level(int irq, bool high) {
  if (irq < 0 || irq >= kDeviceIrqCount) throw std::out_of_range("IRQ " + std::to_string(irq));
  auto& m = *impl_;
  if (!high && !m.nvic.line(irq)) return;  // a low line kept low changes nothing
  m.nvic.set_line(irq, high);
  // An interrupt that may now be taken ends the slice after the running instruction. A line
  // going low only takes a pending interrupt away, which makes none takeable: the slice goes on.
  if (high && m.nvic.enabled(kFirstIrq + irq)) m.run_loop.end_slice_after_this_instruction();
}

Scheduler& Machine::scheduler() {
  return impl_->scheduler;
}

Tick Machine::now() const {
  return impl_->run_loop.now();
}

void Machine::set_ticks_per_instruction(unsigned ticks) {
  impl_->run_loop.set_ticks_per_instruction(ticks);
}

std::uint64_t Machine::instructions() const {
  return impl_->run_loop.instructions();
}

Tick Machine::idle_ticks() const {
  return impl_->run_loop.idle_ticks();
}

void Machine::set_fast_forward(bool on) {
  impl_->fast_forward = on;
}

void Machine::set_semihosting(std::optional<SemihostingSettings> settings) {
  if (settings) {
    impl_->semihosting.emplace(std::move(*settings));
  } else {
    impl_->semihosting.reset();
  }
}

std::optional<ProgramExit> Machine::program_exit() const {
  return impl_->program_exit;
}

void Machine::set_halting_debug(bool on) {
  impl_->halting_debug = on;
}

void Machine::set_call_return(std::optional<std::uint32_t> address) {
  impl_->call_return = address;
}

StopReason Machine::run_until(Tick deadline) {
  return impl_->run_loop.run(deadline, UINT64_MAX, false);
}

StopReason Machine::run_instructions(std::uint64_t count) {
  return impl_->run_loop.run(UINT64_MAX, count, false);
}

StopReason Machine::step() {
  return impl_->run_loop.run(UINT64_MAX, 1, true);
}

void Machine::request_stop() {
  impl_->run_loop.request_stop();
}

std::optional<Lockup> Machine::lockup() const {
  return impl_->exceptions.lockup();
}

std::uint32_t Machine::reg(int n) const {
  impl_->run_loop.catch_up();  // the registers where the instruction count says
  const cpu::Registers& r = impl_->cpu.regs();
  if (n >= 0 && n < 16) return r.r[n];
  switch (n) {
    case 16:
      return r.xpsr();
    case kRegMsp:
      return r.msp();
    case kRegPsp:
      return r.psp();
    case kRegPrimask:
      return r.primask;
    case kRegBasepri:
      return r.basepri;
    case kRegFaultmask:
      return r.faultmask;
    case kRegControl:
      return r.control;
    default:
      throw std::out_of_range("core register " + std::to_string(n));
  }
}

void Machine::set_reg(int n, std::uint32_t value) {
  auto& m = *impl_;
  m.change_under_the_core();  // a loop proven idle may read what changes here
  cpu::Registers& r = m.cpu.regs();
  if (n >= 0 && n < 15) {
    r.r[n] = n == 13 ? value & ~3u : value;
    return;
  }
  switch (n) {
    case 15:
      // The Cortex-M3 has only the Thumb state; bit 0 of a PC is not an address bit.
      r.r[15] = value & ~1u;
      r.thumb = true;
      return;
    case 16:
      r.set_xpsr(value);
      m.scs.set_active_vector(r.ipsr);
      return;
    case kRegMsp:
      r.set_msp(value);
      return;
    case kRegPsp:
      r.set_psp(value);
      return;
    case kRegPrimask:
      r.primask = value & 1u;
      return;
    case kRegBasepri:
      r.basepri = static_cast<std::uint8_t>(value & kPriorityMask);
      return;
    case kRegFaultmask:
      r.faultmask = value & 1u;
      return;
    case kRegControl:
      r.set_control(static_cast<std::uint8_t>(value));
      return;
    default:
      throw std::out_of_range("core register " + std::to_string(n));
  }
}

bool Machine::read_memory(std::uint32_t address, void* out, std::size_t size) {
  auto& m = *impl_;
  auto* bytes = static_cast<std::uint8_t*>(out);
  for (std::size_t n = 0; n < size; ++n) {
    std::uint32_t at = address + static_cast<std::uint32_t>(n);
    if (in_region(at, kFlashBase, kFlashSize) || in_region(at, kSramBase, kSramSize)) {
      if (!m.read_mem(at, &bytes[n], 1)) return false;
    } else if (in_region(at, kSramBitbandBase, kSramBitbandSize)) {
      // Byte 0 of an alias word holds the bit, the other bytes read 0.
      auto target = sram_alias_target(at & ~3u, kSramSize);
      if (!target) return false;
      bytes[n] = at % 4 == 0 ? (m.sram[target->first - kSramBase] >> target->second) & 1 : 0;
    } else if (in_region(at, kScsBase, kScsSize)) {
      std::uint32_t offset = at - kScsBase;
      auto word = m.scs.peek(offset & ~3u, 4);
      if (!word) return false;
      bytes[n] = static_cast<std::uint8_t>(*word >> (8 * (offset & 3)));
    } else {
      auto byte = m.bus.peek_byte(at);
      if (!byte) return false;
      bytes[n] = *byte;
    }
  }
  return true;
}

bool Machine::write_memory(std::uint32_t address, const void* data, std::size_t size) {
  auto& m = *impl_;
  m.change_under_the_core();  // the loop may read what changes here
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::uint64_t end = std::uint64_t{address} + size;
  const bool in_flash = in_region(address, kFlashBase, kFlashSize) && end <= kFlashBase + kFlashSize;
  const bool in_sram = in_region(address, kSramBase, kSramSize) && end <= kSramBase + kSramSize;
  if (in_flash || in_sram) {
    // The debugger may patch flash (software breakpoints, loading); the core itself may not.
    auto& memory = in_flash ? m.flash : m.sram;
    std::memcpy(memory.data() + (address - (in_flash ? kFlashBase : kSramBase)), bytes, size);
    m.cpu.invalidate(address, static_cast<std::uint32_t>(size));
    return true;
  }
  if (in_region(address, kScsBase, kScsSize)) {
    // In naturally aligned pieces, as the core would store them: the priority registers take
    // bytes, most others words only.
    while (size > 0) {
      unsigned width = size >= 4 && address % 4 == 0 ? 4 : size >= 2 && address % 2 == 0 ? 2 : 1;
      std::uint32_t value = 0;
      std::memcpy(&value, bytes, width);  // little-endian host, as the core
      if (!in_region(address, kScsBase, kScsSize) ||
          !m.scs.write(address - kScsBase, width, value)) {
        return false;
      }
      address += width;
      bytes += width;
      size -= width;
    }
    return true;
  }
  if (in_region(address, kPeripheralBase, kPeripheralSize)) {
    return m.bus.poke_bytes(address, bytes, size);
  }
  return false;
}

void Machine::add_breakpoint(std::uint32_t address) {
  auto& m = *impl_;
  m.change_under_the_core();  // a proven loop's rounds must not be skipped past the breakpoint
  m.breakpoints.insert(address & ~1u);
  m.cpu.set_breakpoints({m.breakpoints.begin(), m.breakpoints.end()});
}

void Machine::remove_breakpoint(std::uint32_t address) {
  auto& m = *impl_;
  m.change_under_the_core();
  m.breakpoints.erase(address & ~1u);
  m.cpu.set_breakpoints({m.breakpoints.begin(), m.breakpoints.end()});
}

void Machine::add_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) {
  impl_->watchpoints.push_back({address, std::max<std::uint32_t>(size, 1), kind});
  impl_->watchpoints_changed();
}

void Machine::remove_watchpoint(std::uint32_t address, std::uint32_t size, WatchKind kind) {
  auto& w = impl_->watchpoints;
  auto it = std::find_if(w.begin(), w.end(), [&](const Impl::Watchpoint& p) {
    return p.address == address && p.size == std::max<std::uint32_t>(size, 1) && p.kind == kind;
  });
  if (it == w.end()) return;
  w.erase(it);
  impl_->watchpoints_changed();
}

std::optional<WatchHit> Machine::watch_hit() const {
  return impl_->watch_hit;
}

void Machine::set_trace_enabled(bool on) {
  impl_->trace.set_recording(on);
}

bool Machine::trace_enabled() const {
  return impl_->trace.recording();
}

const std::vector<BusAccess>& Machine::trace() const {
  return impl_->trace.entries();
}

void Machine::clear_trace() {
  impl_->trace.clear();
}

void Machine::add_access_observer(std::function<void(const BusAccess&)> fn) {
  impl_->trace.add_observer(std::move(fn));
}

std::uint64_t Machine::guest_error_count() const {
  return impl_->guest_errors.count();
}

void Machine::on_guest_error(std::function<void(const GuestError&)> fn) {
  impl_->guest_errors.on_error(std::move(fn));
}

void Machine::record_execution() {
  auto& m = *impl_;
  m.run_loop.catch_up();  // what was counted before stays out of the record
  m.recorder = std::make_unique<ExecutionRecorder>(m.cpu.regs(), m.symbols,
                                                   m.run_loop.ticks_per_instruction());
  m.exceptions.set_recorder(m.recorder.get());
  m.cpu.set_observer(m.recorder.get());
  m.idle.remember_probes(false);  // the recorder sees each probe run (RunLoop::take_known_probe)
}

std::optional<ExecutionRecord> Machine::execution_record() const {
  if (!impl_->recorder) return std::nullopt;
  impl_->run_loop.catch_up();  // the owed instructions are recorded as they run
  return impl_->recorder->record();
}

}  // namespace velmor
