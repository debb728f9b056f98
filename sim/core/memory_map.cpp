/*
 * Routes each load or store it is given by address: device registers first, then the peripheral
 * bit-band alias, the SRAM bit-band alias and the System Control Space. An access that matches a
 * region first takes its tick and pc from the run loop through begin(), which also counts it.
 * Device and peripheral alias accesses are then left to the bus, while SRAM alias and SCS accesses
 * are carried out and traced here. An empty optional or false means that nothing answered, and an
 * address outside these regions gets that result without being counted.
 */
#include "core/memory_map.hpp"

#include "core/machine.hpp"

namespace velmor {

namespace {

bool in_region(std::uint32_t address, std::uint32_t base, std::uint32_t size) {
  // The unsigned subtraction wraps, so one comparison checks both ends: for base 0x20000000,
  // address 0x1FFFFFFF gives 0xFFFFFFFF, which is not below any size. It also avoids base + size,
  // which could overflow for a region at the top of the address space.
  return address - base < size;
}

}  // namespace

std::optional<std::pair<std::uint32_t, unsigned>> sram_alias_target(std::uint32_t address,
                                                                   std::uint32_t sram_size) {
  // Each alias word stands for one bit, so eight words cover a byte. For 0x2200002C the offset 44
  // gives word 11, which is bit 3 of 0x20000001. The division drops the low two address bits, so
  // 0x2200002D names the same bit.
  std::uint32_t word = (address - kSramBitbandBase) / 4;
  // With 8 KiB of SRAM the first alias address refused is 0x22040000, although the region tested
  // by the callers is far larger.
  if (word / 8 >= sram_size) return std::nullopt;
  return std::pair{kSramBase + word / 8, static_cast<unsigned>(word % 8)};
}

AccessContext MemoryMap::begin() {
  // Counted before the access is tried, so one that is then refused counts too.
  ++accesses_;
  return run_loop_.begin_access();
}

// Nearly every access is to a device register: the rest is out of line, so that this path
// saves and sets up no more than it needs.
std::optional<std::uint32_t> MemoryMap::read(std::uint32_t address, unsigned width,
                                             bool privileged) {
  if (in_region(address, kPeripheralBase, kPeripheralSize)) [[likely]] {
    auto value = bus_.read(address, width, begin());
    // Reached whether or not the bus returned a value, so a failed access is closed as well.
    run_loop_.end_access(false);
    return value;
  }
  return read_elsewhere(address, width, privileged);
}

bool MemoryMap::write(std::uint32_t address, unsigned width, std::uint32_t value,
                      bool privileged) {
  if (in_region(address, kPeripheralBase, kPeripheralSize)) [[likely]] {
    bool ok = bus_.write(address, width, value, begin());
    run_loop_.end_access(false);
    return ok;
  }
  return write_elsewhere(address, width, value, privileged);
}

std::optional<std::uint32_t> MemoryMap::read_elsewhere(std::uint32_t address, unsigned width,
                                                       bool privileged) {
  if (in_region(address, kBitbandBase, kBitbandSize)) {
    auto value = bus_.read_alias(address, width, begin());
    run_loop_.end_access(false);
    return value;
  }
  if (in_region(address, kSramBitbandBase, kSramBitbandSize)) {
    return read_sram_alias(address, width, begin());
  }
  if (in_region(address, kScsBase, kScsSize)) {
    return read_scs(address - kScsBase, width, privileged, begin());
  }
  return std::nullopt;
}

bool MemoryMap::write_elsewhere(std::uint32_t address, unsigned width, std::uint32_t value,
                                bool privileged) {
  if (in_region(address, kBitbandBase, kBitbandSize)) {
    bool ok = bus_.write_alias(address, width, value, begin());
    run_loop_.end_access(false);
    return ok;
  }
  if (in_region(address, kSramBitbandBase, kSramBitbandSize)) {
    return write_sram_alias(address, width, value, begin());
  }
  if (in_region(address, kScsBase, kScsSize)) {
    return write_scs(address - kScsBase, width, value, privileged, begin());
  }
  return false;
}

std::optional<std::uint32_t> MemoryMap::read_sram_alias(std::uint32_t address, unsigned width,
                                                        AccessContext at) {
  auto target = sram_alias_target(address, static_cast<std::uint32_t>(sram_.size()));
  if (!target) return std::nullopt;
  // The shift binds before the mask: byte 0xA8 with bit 3 gives 0x15, then 1. The result is 0 or 1
  // at any width.
  std::uint32_t value = sram_[target->first - kSramBase] >> target->second & 1u;
  // The entry carries the alias address, not that of the byte behind it, and no second entry
  // follows for the byte.
  trace_.record({at.tick, at.pc, address, static_cast<std::uint8_t>(width), false, value, "SRAM",
                 "", true});
  return value;
}

// One read-modify-write of the byte, with nothing in between.
bool MemoryMap::write_sram_alias(std::uint32_t address, unsigned width, std::uint32_t value,
                                 AccessContext at) {
  auto target = sram_alias_target(address, static_cast<std::uint32_t>(sram_.size()));
  if (!target) return false;
  std::uint8_t& byte = sram_[target->first - kSramBase];
  const auto mask = static_cast<std::uint8_t>(1u << target->second);
  // Only bit 0 of the value counts: writing 1 to bit 3 of 0xF0 makes it 0xF8, while writing 2
  // clears the bit.
  byte = (value & 1u) ? byte | mask : byte & static_cast<std::uint8_t>(~mask);
  trace_.record({at.tick, at.pc, address, static_cast<std::uint8_t>(width), true, value, "SRAM",
                 "", true});
  return true;
}

std::optional<std::uint32_t> MemoryMap::read_scs(std::uint32_t offset, unsigned width,
                                                 bool privileged, AccessContext at) {
  // Unprivileged code reaches nothing of the System Control Space but STIR, and that only
  // for writes.
  if (!privileged) return std::nullopt;
  auto value = scs_.read(offset, width);
  // A refused read leaves no trace entry.
  if (!value) return std::nullopt;
  trace_.record({at.tick, at.pc, kScsBase + offset, static_cast<std::uint8_t>(width), false,
                 *value, SystemControlSpace::block_name(offset),
                 SystemControlSpace::register_name(offset), false});
  return value;
}

bool MemoryMap::write_scs(std::uint32_t offset, unsigned width, std::uint32_t value,
                          bool privileged, AccessContext at) {
  // Tested before the write, so a refused one changes no SCS register.
  if (!privileged && !scs_.unprivileged_write_allowed(offset)) return false;
  if (!scs_.write(offset, width, value)) return false;
  trace_.record({at.tick, at.pc, kScsBase + offset, static_cast<std::uint8_t>(width), true, value,
                 SystemControlSpace::block_name(offset), SystemControlSpace::register_name(offset),
                 false});
  // The write has already been accepted and traced here; a guest error is reported on top of it,
  // and the call still returns true.
  if (!scs_.guest_error().empty()) {
    errors_.report({at.tick, at.pc, SystemControlSpace::block_name(offset),
                    SystemControlSpace::register_name(offset), scs_.guest_error()});
  }
  // Enables, pending bits and priorities decide what is taken next: look at the boundary.
  run_loop_.end_access(true);
  return true;
}

}  // namespace velmor
