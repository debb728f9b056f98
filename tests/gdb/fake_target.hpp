// A stand-in for the emulated core: registers, 256 bytes of flash at 0 and of RAM at 0x20000000,
// and a record of the breakpoints and watchpoints it was given. It halts only where a test tells
// it to.
#pragma once
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "gdb/debug_target.hpp"

namespace velmor::gdb {

// Implements DebugTarget over plain arrays and multisets, so a test can set up state directly and
// look at what its caller did. Breakpoint and watchpoint calls only record their arguments;
// neither step() nor run_for() looks at them. A halt reaches the caller of run_for() when
// halt_next() has queued it beforehand. The mutex guards that queued halt alone and the tick count
// is atomic; the other fields have no lock.
class FakeTarget : public DebugTarget {
 public:
  static constexpr std::uint32_t kRamBase = 0x20000000;
  static constexpr std::size_t kRamSize = 256;
  static constexpr std::uint32_t kFlashBase = 0;
  static constexpr std::size_t kFlashSize = 256;
  static constexpr std::uint32_t kUnwatchable = 0xE0000000;  // add_watchpoint() refuses it

  std::array<std::uint32_t, kRegisterCount> regs{};
  std::array<std::uint8_t, kRamSize> ram{};
  std::array<std::uint8_t, kFlashSize> flash{};
  // A multiset, so an address added twice needs two removals before it is gone.
  std::multiset<std::uint32_t> breakpoints;
  std::multiset<std::tuple<std::uint32_t, std::uint32_t, WatchKind>> watchpoints;
  std::atomic<Tick> now{0};
  int resets = 0;
  int bad_removals = 0;  // removals of something never added

  // at() throws std::out_of_range for a number outside the register array, negative ones included.
  std::uint32_t reg(int n) override { return regs.at(n); }
  void set_reg(int n, std::uint32_t value) override { regs.at(n) = value; }
  bool read_memory(std::uint32_t address, void* out, std::size_t size) override {
    std::uint8_t* at = find(address, size);
    if (at) std::memcpy(out, at, size);
    return at != nullptr;
  }
  bool write_memory(std::uint32_t address, const void* data, std::size_t size) override {
    // Flash takes writes just as RAM does; a range outside both changes nothing and returns false.
    std::uint8_t* at = find(address, size);
    if (at) std::memcpy(at, data, size);
    return at != nullptr;
  }
  std::vector<MemoryMapEntry> memory_map() override {
    return {{MemoryMapEntry::Kind::Flash, kFlashBase, kFlashSize, 64},
            {MemoryMapEntry::Kind::Ram, kRamBase, kRamSize}};
  }
  bool add_breakpoint(std::uint32_t a) override {
    breakpoints.insert(a);
    return true;
  }
  void remove_breakpoint(std::uint32_t a) override { erase(breakpoints, a); }
  bool add_watchpoint(std::uint32_t a, std::uint32_t s, WatchKind k) override {
    // Only this exact address is refused, and it is not recorded, so removing it later counts as a
    // bad removal.
    if (a == kUnwatchable) return false;
    watchpoints.insert({a, s, k});
    return true;
  }
  void remove_watchpoint(std::uint32_t a, std::uint32_t s, WatchKind k) override {
    erase(watchpoints, std::tuple{a, s, k});
  }
  Halt step() override {
    // Advances by 2 whatever memory holds at that address, and leaves the tick count alone.
    regs[15] += 2;
    return {HaltReason::Stepped, {}, {}};
  }
  // What the next run_for() slice ends with; callable from another thread.
  void halt_next(Halt halt) {
    std::lock_guard lock(mutex_);
    // Holds one halt: a second call before the next slice replaces the first.
    next_halt_ = std::move(halt);
  }
  Halt run_for(Tick ticks) override {
    // The whole slice is counted even when it ends in a queued halt.
    now += ticks;
    std::lock_guard lock(mutex_);
    // Leaves a default Halt behind, so a queued one is delivered once.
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
      // Erasing by iterator drops one entry; erasing by key would drop its duplicates too.
      set.erase(it);
    }
  }
  static bool within(std::uint32_t address, std::size_t size, std::uint32_t base,
                     std::size_t length) {
    // Testing size first keeps length - size from wrapping. Four bytes at 0x200000FC fit in RAM
    // (252 <= 252); at 0x200000FD they do not.
    return address >= base && size <= length && address - base <= length - size;
  }
  std::uint8_t* find(std::uint32_t address, std::size_t size) {
    if (within(address, size, kRamBase, kRamSize)) return &ram[address - kRamBase];
    if (within(address, size, kFlashBase, kFlashSize)) return &flash[address - kFlashBase];
    return nullptr;
  }
};

}  // namespace velmor::gdb
