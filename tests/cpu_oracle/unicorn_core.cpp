#include "unicorn_core.hpp"

#include <cstring>
#include <stdexcept>

#include "memory_layout.hpp"

namespace velmor::oracle {

namespace {

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

constexpr std::uint32_t kThumbBit = 1u << 24;
// A page outside both cores' memory holding one CLREX, run before each stream so that it
// starts with the exclusive monitor open, as a new core of ours does.
constexpr std::uint32_t kClrexPage = 0x10000000;
constexpr std::uint16_t kClrex[] = {0xF3BF, 0x8F2F};

}  // namespace

UnicornCore::UnicornCore() : flash_(kFlashSize), sram_(kSramSize) {
  open();
}

void UnicornCore::open() {
  if (uc_) uc_close(uc_);
  check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_),
        "uc_open");
  check(uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_M3), "Cortex-M3");
  check(uc_mem_map_ptr(uc_, kFlashBase, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash_.data()),
        "flash");
  check(uc_mem_map_ptr(uc_, kSramBase, kSramSize, UC_PROT_ALL, sram_.data()), "SRAM");
  check(uc_mem_map(uc_, kClrexPage, 0x1000, UC_PROT_READ | UC_PROT_EXEC), "CLREX page");
  check(uc_mem_write(uc_, kClrexPage, kClrex, sizeof kClrex), "CLREX page");
}

UnicornCore::~UnicornCore() {
  uc_close(uc_);
}

std::uint32_t UnicornCore::read(int reg) const {
  std::uint32_t value = 0;
  uc_reg_read(uc_, reg, &value);
  return value;
}

void UnicornCore::write(int reg, std::uint32_t value) {
  uc_reg_write(uc_, reg, &value);
}

void UnicornCore::load(std::span<const std::uint8_t> flash, std::span<const std::uint8_t> sram,
                       const CoreState& start) {
  // Unicorn writes CONTROL through MSR, which unprivileged Thread mode ignores: after a
  // stream that dropped privilege, only a new engine is privileged again.
  if (read(UC_ARM_REG_CONTROL) & 1) open();
  std::memcpy(flash_.data(), flash.data(), flash_.size());
  std::memcpy(sram_.data(), sram.data(), sram_.size());
  // The memory changed behind Unicorn's back: drop what it translated from the last stream.
  uc_ctl_remove_cache(uc_, kFlashBase, kFlashBase + kFlashSize);
  uc_ctl_remove_cache(uc_, kSramBase, kSramBase + kSramSize);
  write(UC_ARM_REG_CONTROL, 0);
  check(uc_emu_start(uc_, kClrexPage | 1, kClrexPage + sizeof kClrex, 0, 1), "CLREX");
  for (int n = 0; n <= 12; ++n) write(UC_ARM_REG_R0 + n, start.r[n]);
  write(UC_ARM_REG_LR, start.r[14]);
  write(UC_ARM_REG_PC, start.r[15]);
  write(UC_ARM_REG_MSP, start.msp);
  write(UC_ARM_REG_PSP, start.psp);
  write(UC_ARM_REG_CONTROL, start.control);
  write(UC_ARM_REG_XPSR, start.apsr | kThumbBit | (start.itstate & 3u) << 25 |
                             (std::uint32_t{start.itstate} >> 2) << 10);
  write(UC_ARM_REG_PRIMASK, start.primask);
  write(UC_ARM_REG_FAULTMASK, start.faultmask);
  write(UC_ARM_REG_BASEPRI, start.basepri);
  remember_special_registers();
}

void UnicornCore::remember_special_registers() {
  if (read(UC_ARM_REG_CONTROL) & 1) return;
  privileged_view_.msp = read(UC_ARM_REG_MSP);
  privileged_view_.psp = read(UC_ARM_REG_PSP);
  privileged_view_.primask = read(UC_ARM_REG_PRIMASK) & 1;
  privileged_view_.faultmask = read(UC_ARM_REG_FAULTMASK) & 1;
  privileged_view_.basepri = static_cast<std::uint8_t>(read(UC_ARM_REG_BASEPRI));
}

std::string UnicornCore::step() {
  const std::uint32_t pc = read(UC_ARM_REG_PC);
  // The end address is one no stream reaches; the count of one is what stops the run.
  const uc_err err = uc_emu_start(uc_, pc | 1, kFlashBase + kFlashSize - 2, 0, 1);
  remember_special_registers();
  return err == UC_ERR_OK ? std::string() : uc_strerror(err);
}

CoreState UnicornCore::state() const {
  CoreState s;
  for (int n = 0; n <= 12; ++n) s.r[n] = read(UC_ARM_REG_R0 + n);
  s.r[13] = read(UC_ARM_REG_SP);
  s.r[14] = read(UC_ARM_REG_LR);
  s.r[15] = read(UC_ARM_REG_PC);
  const std::uint32_t xpsr = read(UC_ARM_REG_XPSR);
  s.apsr = xpsr & 0xF8000000;
  s.itstate = static_cast<std::uint8_t>(((xpsr >> 25) & 3u) | ((xpsr >> 10) & 0x3Fu) << 2);
  s.control = static_cast<std::uint8_t>(read(UC_ARM_REG_CONTROL) & 3);
  s.msp = privileged_view_.msp;
  s.psp = privileged_view_.psp;
  (s.control & 2 ? s.psp : s.msp) = s.r[13];
  s.primask = privileged_view_.primask;
  s.faultmask = privileged_view_.faultmask;
  s.basepri = privileged_view_.basepri;
  return s;
}

}  // namespace velmor::oracle
