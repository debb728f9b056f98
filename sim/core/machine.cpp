// Machine: set-up of the emulated chip, memory and register access, and the public API.
#include "core/machine.hpp"

#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "core/core_registers.hpp"
#include "core/elf_loader.hpp"
#include "core/machine_impl.hpp"

namespace velmor {

namespace {

constexpr MemoryRegion kMemory[] = {{kFlashBase, kFlashSize}, {kSramBase, kSramSize}};

int uc_register(int n) {
  static constexpr int kSystem[] = {UC_ARM_REG_MSP,     UC_ARM_REG_PSP,       UC_ARM_REG_PRIMASK,
                                     UC_ARM_REG_BASEPRI, UC_ARM_REG_FAULTMASK, UC_ARM_REG_CONTROL};
  static_assert(kCoreRegisterCount + std::size(kSystem) == Machine::kRegisterCount);
  if (n >= 0 && n < kCoreRegisterCount) return kCoreRegisterIds[n];
  if (n >= kCoreRegisterCount && n < Machine::kRegisterCount) {
    return kSystem[n - kCoreRegisterCount];
  }
  throw std::out_of_range("core register " + std::to_string(n));
}

bool in_region(std::uint32_t address, std::uint32_t base, std::uint32_t size) {
  return address >= base && address - base < size;
}

}  // namespace

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

// Unicorn callbacks, defined in execution.cpp.
void install_hooks(Machine::Impl& m);

Machine::Impl::Impl() {
  check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc),
        "cannot start the CPU emulator");
  check(uc_ctl_set_cpu_model(uc, UC_CPU_ARM_CORTEX_M3), "cannot select the Cortex-M3");
  // Flash is not writable by the core: a store there is a bus error, as on the chip.
  check(
      uc_mem_map_ptr(uc, kFlashBase, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash_memory.data()),
      "flash");
  check(uc_mem_map_ptr(uc, kSramBase, kSramSize, UC_PROT_ALL, sram_memory.data()), "SRAM");
  check(uc_mem_map(uc, kMachineCodeBase, 0x1000, UC_PROT_EXEC), "machine code");
  const std::uint16_t clrex_then_udf[] = {0xF3BF, 0x8F2F, 0xDE00};
  check(uc_mem_write(uc, kMachineCodeBase, clrex_then_udf, sizeof clrex_then_udf), "machine code");
  install_hooks(*this);
  nvic.reset();
  scs.reset();
}

Machine::Impl::~Impl() {
  if (uc) uc_close(uc);
}

std::uint32_t Machine::Impl::read_reg(int uc_reg) const {
  const bool copied = !in_unicorn && uc_reg > UC_ARM_REG_INVALID && uc_reg < UC_ARM_REG_ENDING;
  if (copied && register_copy_generation[uc_reg] == register_generation) {
    return register_copy[uc_reg];
  }
  std::uint32_t value = 0;
  uc_reg_read(uc, uc_reg, &value);
  if (copied) {
    register_copy[uc_reg] = value;
    register_copy_generation[uc_reg] = register_generation;
  }
  return value;
}

uc_err Machine::Impl::start_unicorn(std::uint32_t pc, std::uint64_t until) {
  ++register_generation;
  in_unicorn = true;
  uc_err err = uc_emu_start(uc, pc | 1, until, 0, 0);
  in_unicorn = false;
  ++register_generation;
  return err;
}

bool Machine::Impl::read_mem(std::uint32_t address, void* out, std::size_t size) const {
  auto inside = [address, size](std::uint32_t base, std::uint32_t length) {
    return size <= length && address - base <= length - size;
  };
  if (inside(kFlashBase, kFlashSize)) {
    std::memcpy(out, flash_memory.data() + (address - kFlashBase), size);
  } else if (inside(kSramBase, kSramSize)) {
    std::memcpy(out, sram_memory.data() + (address - kSramBase), size);
  } else {
    return uc_mem_read(uc, address, out, size) == UC_ERR_OK;
  }
  return true;
}

void Machine::Impl::read_core_registers(std::uint32_t* values) const {
  std::array<int, kCoreRegisterCount> ids;
  std::array<void*, kCoreRegisterCount> out;
  for (int n = 0; n < kCoreRegisterCount; ++n) {
    ids[n] = kCoreRegisterIds[n];
    out[n] = &values[n];
  }
  uc_reg_read_batch(uc, ids.data(), out.data(), kCoreRegisterCount);
}

// A write may change other registers too (xPSR holds IPSR, CONTROL picks the stack pointer):
// every copy is dropped.
void Machine::Impl::write_reg(int uc_reg, std::uint32_t value) {
  ++register_generation;
  uc_reg_write(uc, uc_reg, &value);
}

bool Machine::Impl::read_word(std::uint32_t address, std::uint32_t& value) const {
  if (!in_region(address, kFlashBase, kFlashSize - 3) &&
      !in_region(address, kSramBase, kSramSize - 3)) {
    return false;
  }
  return read_mem(address, &value, 4);
}

void Machine::Impl::do_reset(ResetCause cause) {
  reset_request.reset();
  bus.reset_devices();
  nvic.reset();
  scs.reset();
  loops.clear();
  lockup.reset();
  locked_up = false;
  sleeping = false;
  idle_loop.active = false;
  last_fault_cause.clear();
  resume_breakpoint.reset();
  program_exit.reset();
  if (semihosting) semihosting->reset();
  power_on_core();
  ++resets;
  for (auto& listener : reset_listeners) listener(cause);
}

Machine::Machine() : impl_(std::make_unique<Impl>()) {}
Machine::~Machine() = default;

void Machine::load_elf(const std::string& path) {
  ElfImage image = read_elf(path, kMemory);
  auto& m = *impl_;
  // Erased flash reads as 0xFF; SRAM starts cleared so that runs are repeatable.
  std::vector<std::uint8_t> erased(kFlashSize, 0xFF);
  uc_mem_write(m.uc, kFlashBase, erased.data(), erased.size());
  std::vector<std::uint8_t> zero(kSramSize, 0);
  uc_mem_write(m.uc, kSramBase, zero.data(), zero.size());
  for (const auto& seg : image.segments) {
    check(uc_mem_write(m.uc, seg.address, seg.bytes.data(), seg.bytes.size()), path.c_str());
  }
  // Drops the code translated from an image loaded before (a full flush is far slower).
  uc_ctl_remove_cache(m.uc, kFlashBase, kFlashBase + kFlashSize);
  uc_ctl_remove_cache(m.uc, kSramBase, kSramBase + kSramSize);
  m.mark_it_instructions(kFlashBase, kFlashSize);
  m.symbols = std::move(image.symbols);
  m.loaded = true;
  m.loops.clear();
  m.idle_loop.active = false;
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
  impl_->reset_request = cause;
  impl_->end_slice_after_this_instruction();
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
  bool was_pending = m.nvic.pending(kFirstIrq + irq);
  m.nvic.set_line(irq, high);
  // An interrupt that may now be taken ends the slice after the running instruction.
  if (m.nvic.pending(kFirstIrq + irq) != was_pending || high) {
    if (m.nvic.enabled(kFirstIrq + irq)) m.end_slice_after_this_instruction();
  }
}

Scheduler& Machine::scheduler() {
  return impl_->scheduler;
}

Tick Machine::now() const {
  const auto& m = *impl_;
  return m.in_slice ? m.access_tick() : m.scheduler.now();
}

void Machine::set_ticks_per_instruction(unsigned ticks) {
  if (ticks == 0) throw std::invalid_argument("an instruction takes at least one tick");
  auto& m = *impl_;
  if (m.in_slice) {
    m.pending_ticks_per_instruction = ticks;
    m.end_slice_after_this_instruction();
  } else {
    m.ticks_per_instruction = ticks;
    m.systick.set_cycle_ticks(ticks);
  }
}

std::uint64_t Machine::instructions() const {
  return impl_->instructions + (impl_->in_slice ? impl_->slice_executed : 0);
}

Tick Machine::idle_ticks() const {
  return impl_->idle;
}

void Machine::set_fast_forward(bool on) {
  impl_->fast_forward = on;
}

void Machine::set_semihosting(std::optional<SemihostingConsole> console) {
  if (console) {
    impl_->semihosting.emplace(std::move(*console));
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

// This engine takes every fetch from kReturnSentinel as a return.
void Machine::set_call_return(std::optional<std::uint32_t>) {}

StopReason Machine::run_until(Tick deadline) {
  return impl_->run(deadline, UINT64_MAX, false);
}

StopReason Machine::run_instructions(std::uint64_t count) {
  return impl_->run(UINT64_MAX, count, false);
}

StopReason Machine::step() {
  return impl_->run(UINT64_MAX, 1, true);
}

void Machine::request_stop() {
  impl_->stop_requested.store(true, std::memory_order_relaxed);
}

std::optional<Lockup> Machine::lockup() const {
  return impl_->lockup;
}

std::uint32_t Machine::reg(int n) const {
  // The system registers as a debugger sees them: in every mode, unprivileged Thread too.
  const int id = uc_register(n);
  std::uint32_t value = n >= kCoreRegisterCount ? impl_->read_system_reg(id) : impl_->read_reg(id);
  return n == 15 ? value & ~1u : value;
}

void Machine::set_reg(int n, std::uint32_t value) {
  // Unicorn takes bit 0 of the PC as the Thumb state; the Cortex-M3 has no other.
  if (n == 15) value |= 1u;
  const int id = uc_register(n);
  if (n >= kCoreRegisterCount) {
    impl_->write_system_reg(id, value);
  } else {
    impl_->write_reg(id, value);
  }
  impl_->idle_loop.active = false;
  if (n == 16) impl_->ipsr = static_cast<int>(value & 0x1FF);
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
      std::uint32_t word = (at - kSramBitbandBase) / 4;
      std::uint8_t target = 0;
      if (word / 8 >= kSramSize || !m.read_mem(kSramBase + word / 8, &target, 1)) {
        return false;
      }
      bytes[n] = at % 4 == 0 ? (target >> (word % 8)) & 1 : 0;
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
  m.idle_loop.active = false;  // the loop may read what changes here
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t end = address + static_cast<std::uint32_t>(size);
  bool in_flash = in_region(address, kFlashBase, kFlashSize) && end <= kFlashBase + kFlashSize;
  bool in_sram = in_region(address, kSramBase, kSramSize) && end <= kSramBase + kSramSize;
  if (in_flash || in_sram) {
    // The debugger may patch flash (software breakpoints, loading); the core itself may not.
    bool ok = uc_mem_write(m.uc, address, bytes, size) == UC_ERR_OK;
    // Code may run from either: what Unicorn translated from these bytes is stale now.
    if (ok) uc_ctl_remove_cache(m.uc, address, end);
    if (ok && in_flash) m.mark_it_instructions(address, size);
    return ok;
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
  impl_->idle_loop.active = false;  // its rounds must not be skipped past the breakpoint
  impl_->breakpoints.insert(address & ~1u);
}

void Machine::remove_breakpoint(std::uint32_t address) {
  impl_->breakpoints.erase(address & ~1u);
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

// Unicorn runs the instructions out of sight: nothing to count them with.
bool Machine::record_execution() {
  return false;
}

std::optional<ExecutionRecord> Machine::execution_record() const {
  return std::nullopt;
}

}  // namespace velmor
