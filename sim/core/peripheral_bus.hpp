// The peripheral region: accesses dispatched by address to the mapped devices, checked against
// their register maps, and the bit-band alias region that reaches single bits of them.
#pragma once
#include <cstdint>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/access_trace.hpp"
#include "core/device.hpp"
#include "core/guest_errors.hpp"
#include "regmap/register_map.hpp"

namespace velmor {

inline constexpr std::uint32_t kPeripheralBase = 0x40000000;
inline constexpr std::uint32_t kPeripheralSize = 0x00100000;
inline constexpr std::uint32_t kBitbandBase = 0x42000000;
inline constexpr std::uint32_t kBitbandSize = 0x02000000;

// Where and when an access happens, for the trace.
struct AccessContext {
  Tick tick;
  std::uint32_t pc;
};

// Guest errors: a write to a read-only register, and what the devices report while they serve
// a CPU access, go to `errors` with the access's time, code address and register.
class PeripheralBus : private GuestErrorSink {
 public:
  PeripheralBus(AccessTrace& trace, GuestErrors& errors) : trace_(trace), errors_(errors) {}

  // Throws std::invalid_argument when the window overlaps one already mapped.
  void map(const regmap::Peripheral& peripheral, Device& device);
  void reset_devices();

  // CPU accesses; nothing on a bus error.
  std::optional<std::uint32_t> read(std::uint32_t address, unsigned width, AccessContext at);
  bool write(std::uint32_t address, unsigned width, std::uint32_t value, AccessContext at);
  std::optional<std::uint32_t> read_alias(std::uint32_t address, unsigned width, AccessContext at);
  bool write_alias(std::uint32_t address, unsigned width, std::uint32_t value, AccessContext at);

  // Debugger access, never traced: reads peek at registers without side effects; a write
  // changes the bytes given and keeps the rest of each register it touches.
  std::optional<std::uint8_t> peek_byte(std::uint32_t address);
  bool poke_bytes(std::uint32_t address, const std::uint8_t* data, std::size_t size);

  // Counts every access that reached a device; a wait loop that changes it is not idle.
  std::uint64_t device_accesses() const { return device_accesses_; }

 private:
  struct Window {
    const regmap::Peripheral* peripheral;
    Device* device;
  };
  struct Target {
    const Window* window;
    const regmap::Register* reg;
  };
  // The register that starts exactly at `address`; null when none does. Valid until the next
  // call. Inline: nearly every access finds its register among the recent ones.
  const Target* register_at(std::uint32_t address, bool write) {
    const LastTarget& last = recent_targets_[write][recent_slot(address)];
    if (last.target && last.address == address) return &*last.target;
    return look_up_register(address, write);
  }
  // The same through the register map, remembered among the recent ones.
  const Target* look_up_register(std::uint32_t address, bool write);
  // The register whose bytes include `address`; of two at the same bytes (COMTX, COMRX), the
  // one that takes reads, or writes when `write`.
  std::optional<Target> register_containing(std::uint32_t address, bool write = false);
  // "T3CON.5"; kept for the life of the program, like the register map's own names, so
  // that trace entries stay valid after the machine is gone.
  static std::string_view alias_name(const regmap::Register& reg, unsigned bit);

  // The CPU access a device is serving, for its guest errors; none for the debugger's.
  struct Serving {
    AccessContext at;
    const Target* target;
  };
  void serve(const Target& t, AccessContext at) { serving_ = Serving{at, &t}; }
  void served() { serving_.reset(); }
  void guest_error(std::string_view what) override;
  // The trace entry of a register access; out of line, as it is rarely wanted.
  [[gnu::noinline]] void trace(const Target& t, std::uint32_t address, unsigned width, bool write,
                               std::uint32_t value, AccessContext at);

  AccessTrace& trace_;
  GuestErrors& errors_;
  std::optional<Serving> serving_;
  std::vector<Window> windows_;
  // The registers found lately, for reads and for writes, by a hash of their address: the
  // firmware asks for the same few again and again (a poll of one device between the
  // registers of an interrupt handler). Dropped when a window is mapped.
  struct LastTarget {
    std::uint32_t address = 0;
    std::optional<Target> target;
  };
  static constexpr std::size_t kRecentTargets = 16;
  static std::size_t recent_slot(std::uint32_t address) {
    return ((address >> 2) ^ (address >> 12)) % kRecentTargets;
  }
  std::array<std::array<LastTarget, kRecentTargets>, 2> recent_targets_{};
  std::uint64_t device_accesses_ = 0;
};

}  // namespace velmor
