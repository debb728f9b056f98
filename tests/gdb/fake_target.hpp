// A stand-in for the emulated core: registers, 256 bytes of RAM at 0x20000000, and a record of
// the breakpoints and watchpoints it was given. It halts only where a test tells it to.
#pragma once
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "gdb/debug_target.hpp"

namespace velmor::gdb {

class FakeTarget : public DebugTarget {
 public:
  static constexpr std::uint32_t kRamBase = 0x20000000;
  static constexpr std::size_t kRamSize = 256;
  static constexpr std::uint32_t kUnwatchable = 0xE0000000;  // add_watchpoint() refuses it

  std::array<std::uint32_t, kCoreRegisters> regs{};
  std::array<std::uint8_t, kRamSize> ram{};
  std::multiset<std::uint32_t> breakpoints;
  std::multiset<std::tuple<std::uint32_t, std::uint32_t, WatchKind>> watchpoints;
  std::atomic<Tick> now{0};
  int resets = 0;
  int bad_removals = 0;  // removals of something never added

  std::uint32_t reg(int n) override { return regs.at(n); }
  void set_reg(int n, std::uint32_t value) override { regs.at(n) = value; }
  bool read_memory(std::uint32_t address, void* out, std::size_t size) override {
    if (!in_ram(address, size)) return false;
    std::memcpy(out, &ram[address - kRamBase], size);
    return true;
  }
  bool write_memory(std::uint32_t address, const void* data, std::size_t size) override {
    if (!in_ram(address, size)) return false;
    std::memcpy(&ram[address - kRamBase], data, size);
    return true;
  }
  bool add_breakpoint(std::uint32_t a) override {
    breakpoints.insert(a);
    return true;
  }
  void remove_breakpoint(std::uint32_t a) override { erase(breakpoints, a); }
  bool add_watchpoint(std::uint32_t a, std::uint32_t s, WatchKind k) override {
    if (a == kUnwatchable) return false;
    watchpoints.insert({a, s, k});
    return true;
  }
  void remove_watchpoint(std::uint32_t a, std::uint32_t s, WatchKind k) override {
    erase(watchpoints, std::tuple{a, s, k});
  }
  Halt step() override {
    regs[15] += 2;
    return {HaltReason::Stepped, {}, {}};
  }
  // What the next run_for() slice ends with; callable from another thread.
  void halt_next(Halt halt) {
    std::lock_guard lock(mutex_);
    next_halt_ = std::move(halt);
  }
  Halt run_for(Tick ticks) override {
    now += ticks;
    std::lock_guard lock(mutex_);
    return std::exchange(next_halt_, Halt{});
  }
  void reset() override { ++resets; }
  std::string describe_time() override {
    return "simulated time " + std::to_string(now) + " ticks";
  }

 private:
  std::mutex mutex_;
  Halt next_halt_;
  template <typename Set, typename Key>
  void erase(Set& set, const Key& key) {
    const auto it = set.find(key);
    if (it == set.end()) {
      ++bad_removals;
    } else {
      set.erase(it);
    }
  }
  static bool in_ram(std::uint32_t address, std::size_t size) {
    return address >= kRamBase && size <= kRamSize && address - kRamBase <= kRamSize - size;
  }
};

}  // namespace velmor::gdb
