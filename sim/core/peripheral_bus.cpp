/*
 * Routes CPU accesses to the device whose window covers the address, checks them against the
 * register map, traces them and counts those that reach a device. An alias access is turned into a
 * read, or a read and a write, of the whole register that holds the bit. CPU accesses call the
 * device between serve() and served(), which lets guest_error() add the tick, code address and
 * register to a report; the debugger's peek_byte() and poke_bytes() set no such context, so
 * reports made during them are dropped.
 */
#include "core/peripheral_bus.hpp"

#include <fmt/format.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace velmor {

namespace {

// Width 4 is a case of its own because shifting a 32-bit value by 32 is undefined; width 2 gives
// 0xFFFF.
std::uint32_t width_mask(unsigned width) {
  return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

}  // namespace

// Keeps pointers to both arguments, so they must outlive their use by the bus. An overlap throws
// before anything is changed.
void PeripheralBus::map(const regmap::Peripheral& peripheral, Device& device) {
  for (const auto& w : windows_) {
    const auto& p = *w.peripheral;
    // Both ranges exclude their end, so a window may start exactly where another stops.
    if (peripheral.base < p.base + p.size && p.base < peripheral.base + peripheral.size) {
      throw std::invalid_argument(fmt::format("{} at 0x{:08x} overlaps {} at 0x{:08x}",
                                              peripheral.name, peripheral.base, p.name, p.base));
    }
  }
  windows_.push_back({&peripheral, &device});
  recent_targets_ = {};  // the windows may have moved
  device.report_guest_errors_to(*this);
}

void PeripheralBus::guest_error(std::string_view what) {
  if (!serving_) return;
  const Target& t = *serving_->target;
  errors_.report(
      {serving_->at.tick, serving_->at.pc, t.window->peripheral->name, t.reg->name, what});
}

void PeripheralBus::reset_devices() {
  for (auto& w : windows_) w.device->reset();
}

// Two registers may share an address (the UART's COMTX for writes, COMRX for reads): the one
// that takes this kind of access is preferred.
const PeripheralBus::Target* PeripheralBus::look_up_register(std::uint32_t address, bool write) {
  // Each slot holds one address, and a later one with the same hash replaces it: 0x40004008 goes
  // to slot 2 ^ 4 = 6. Reads and writes have separate slots because the same address can mean a
  // different register for each.
  LastTarget& last = recent_targets_[write][recent_slot(address)];
  for (const auto& w : windows_) {
    const auto& p = *w.peripheral;
    if (address < p.base || address - p.base >= p.size) continue;
    const std::uint32_t offset = address - p.base;
    const auto* r =
        regmap::find_register(p, offset, write ? regmap::Access::Write : regmap::Access::Read);
    // Falls back to a register that does not take this kind of access, so that read() can answer
    // zero and write() can report the error instead of failing as on an unmapped address.
    if (!r) r = regmap::find_register(p, offset);
    if (!r) return nullptr;
    last = {address, Target{&w, r}};
    return &*last.target;
  }
  return nullptr;
}

std::optional<PeripheralBus::Target> PeripheralBus::register_containing(std::uint32_t address,
                                                                        bool write) {
  for (const auto& w : windows_) {
    const auto& p = *w.peripheral;
    if (address < p.base || address - p.base >= p.size) continue;
    // The first register at these bytes is kept in case none takes this kind of access; callers
    // must therefore check readable or writable themselves.
    std::optional<Target> found;
    for (const auto& r : p.registers) {
      std::uint32_t start = p.base + r.offset;
      if (address < start || address - start >= r.width) continue;
      if (write ? r.writable : r.readable) return Target{&w, &r};
      if (!found) found = Target{&w, &r};
    }
    return found;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> PeripheralBus::read(std::uint32_t address, unsigned width,
                                                 AccessContext at) {
  const Target* t = register_at(address, false);
  // An access must start at the register and have its exact width: a byte read of a 4-byte
  // register is a bus error.
  if (!t || t->reg->width != width) return std::nullopt;
  // A write-only register reads as zero and the device never sees the read.
  std::uint32_t value = 0;
  if (t->reg->readable) {
    serve(*t, at);
    value = t->window->device->read(t->reg->offset, width) & width_mask(width);
    served();
    ++device_accesses_;
  }
  if (trace_.wanted()) trace(*t, address, width, false, value, at);
  return value;
}

void PeripheralBus::trace(const Target& t, std::uint32_t address, unsigned width, bool write,
                          std::uint32_t value, AccessContext at) {
  trace_.record({at.tick, at.pc, address, static_cast<std::uint8_t>(width), write, value,
                 t.window->peripheral->name, t.reg->name, false});
}

bool PeripheralBus::write(std::uint32_t address, unsigned width, std::uint32_t value,
                          AccessContext at) {
  const Target* t = register_at(address, true);
  if (!t || t->reg->width != width) return false;
  value &= width_mask(width);
  // A read-only register ignores writes; the trace still shows what the firmware did.
  if (trace_.wanted()) trace(*t, address, width, true, value, at);
  if (t->reg->writable) {
    serve(*t, at);
    t->window->device->write(t->reg->offset, width, value);
    served();
    ++device_accesses_;
  } else {
    // The device is not called and the access is not counted; the context is set only because
    // guest_error() drops reports without one.
    serve(*t, at);
    guest_error("write to a read-only register, ignored");
    served();
  }
  return true;
}

std::string_view PeripheralBus::alias_name(const regmap::Register& reg, unsigned bit) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> names;
  std::string name = fmt::format("{}.{}", reg.name, bit);
  std::lock_guard lock(guard);
  // Set nodes stay in place as the set grows, so the returned view remains valid, and a repeated
  // name yields the string already stored. The lock is needed because all buses share the set.
  return *names.insert(std::move(name)).first;
}

// Alias word n covers bit n % 8 of byte n / 8 of the peripheral region. Byte and halfword
// accesses reach the same bit as the word they fall in, as on the Cortex-M3.
static void alias_target(std::uint32_t address, std::uint32_t& byte_address, unsigned& bit) {
  // For 0x42080014 the word is 0x20005, which gives byte 0x40004000 and bit 5.
  std::uint32_t word = (address - kBitbandBase) / 4;
  byte_address = kPeripheralBase + word / 8;
  bit = word % 8;
}

std::optional<std::uint32_t> PeripheralBus::read_alias(std::uint32_t address, unsigned width,
                                                       AccessContext at) {
  std::uint32_t byte_address;
  unsigned byte_bit;
  alias_target(address, byte_address, byte_bit);
  auto t = register_containing(byte_address);
  // Unlike read(), an alias read of a write-only register is a bus error, not zero.
  if (!t || !t->reg->readable) return std::nullopt;
  std::uint32_t reg_address = t->window->peripheral->base + t->reg->offset;
  // The bit counts from the start of the register: bit 3 of its byte at offset 2 is bit 19.
  unsigned bit = (byte_address - reg_address) * 8 + byte_bit;
  serve(*t, at);
  std::uint32_t reg_value = t->window->device->read(t->reg->offset, t->reg->width);
  served();
  ++device_accesses_;
  std::uint32_t value = reg_value >> bit & 1;
  const auto& name = t->window->peripheral->name;
  trace_.record({at.tick, at.pc, address, static_cast<std::uint8_t>(width), false, value, name,
                 alias_name(*t->reg, bit), true});
  // A second entry shows the whole-register read behind the alias read, marked so that it can be
  // told from a direct one.
  BusAccess underlying{at.tick,       at.pc,        reg_address,
                       t->reg->width, false,        reg_value & width_mask(t->reg->width),
                       name,          t->reg->name, true};
  underlying.from_alias = true;
  trace_.record(underlying);
  return value;
}

bool PeripheralBus::write_alias(std::uint32_t address, unsigned width, std::uint32_t value,
                                AccessContext at) {
  std::uint32_t byte_address;
  unsigned byte_bit;
  alias_target(address, byte_address, byte_bit);
  auto t = register_containing(byte_address);
  // Setting one bit needs the old value of the others, so the register must allow both reads and
  // writes.
  if (!t || !t->reg->readable || !t->reg->writable) return false;
  std::uint32_t reg_address = t->window->peripheral->base + t->reg->offset;
  unsigned bit = (byte_address - reg_address) * 8 + byte_bit;
  const auto& name = t->window->peripheral->name;
  trace_.record({at.tick, at.pc, address, static_cast<std::uint8_t>(width), true, value, name,
                 alias_name(*t->reg, bit), true});
  // One read-modify-write of the whole register, with nothing in between.
  Device& device = *t->window->device;
  serve(*t, at);
  std::uint32_t old_value = device.read(t->reg->offset, t->reg->width) & width_mask(t->reg->width);
  // Only bit 0 of the value counts: writing 3 to bit 1 of 0xF0 gives 0xF2. The other bits go back
  // to the device as they were read.
  std::uint32_t new_value = (old_value & ~(1u << bit)) | ((value & 1u) << bit);
  device.write(t->reg->offset, t->reg->width, new_value);
  served();
  device_accesses_ += 2;
  BusAccess read_part{at.tick,   at.pc, reg_address,  t->reg->width, false,
                      old_value, name,  t->reg->name, true};
  read_part.from_alias = true;
  BusAccess write_part = read_part;
  write_part.write = true;
  write_part.value = new_value;
  trace_.record(read_part);
  trace_.record(write_part);
  return true;
}

std::optional<std::uint8_t> PeripheralBus::peek_byte(std::uint32_t address) {
  if (address >= kBitbandBase && address - kBitbandBase < kBitbandSize) {
    std::uint32_t byte_address;
    unsigned byte_bit;
    alias_target(address & ~3u, byte_address, byte_bit);
    auto t = register_containing(byte_address);
    if (!t) return std::nullopt;
    // An alias word is 0 or 1, so its upper three bytes are zero; the lookup comes first so that
    // an unmapped word still gives nothing.
    if (address % 4 != 0) return 0;
    std::uint32_t reg_address = t->window->peripheral->base + t->reg->offset;
    unsigned bit = (byte_address - reg_address) * 8 + byte_bit;
    return t->window->device->peek(t->reg->offset, t->reg->width) >> bit & 1;
  }
  auto t = register_containing(address);
  if (!t) return std::nullopt;
  std::uint32_t reg_address = t->window->peripheral->base + t->reg->offset;
  std::uint32_t value = t->window->device->peek(t->reg->offset, t->reg->width);
  return static_cast<std::uint8_t>(value >> (8 * (address - reg_address)));
}

// Works register by register, with n counting the bytes placed so far. Four bytes at offset 2 of a
// 4-byte register fill its bytes 2 and 3 with data[0] and data[1], and the next round continues in
// the register after it.
bool PeripheralBus::poke_bytes(std::uint32_t address, const std::uint8_t* data, std::size_t size) {
  std::size_t n = 0;
  while (n < size) {
    auto t = register_containing(address + static_cast<std::uint32_t>(n), true);
    // Registers written in earlier rounds keep their new values when a later one fails.
    if (!t || !t->reg->writable) return false;
    std::uint32_t reg_address = t->window->peripheral->base + t->reg->offset;
    // The old bytes come from peek(), without read side effects, but the result goes through the
    // device's ordinary write().
    std::uint32_t value = t->window->device->peek(t->reg->offset, t->reg->width);
    for (unsigned b = 0; b < t->reg->width; ++b) {
      std::uint32_t at = reg_address + b;
      if (at < address || at - address >= size) continue;
      value = (value & ~(0xFFu << (8 * b))) | std::uint32_t{data[at - address]} << (8 * b);
      ++n;
    }
    t->window->device->write(t->reg->offset, t->reg->width, value & width_mask(t->reg->width));
  }
  return true;
}

}  // namespace velmor
