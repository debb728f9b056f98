/*
 * Translates between register names and bus addresses in both directions and renders bus accesses
 * as text. The NVIC set-enable registers are computed here, while other names come from the
 * register map. Expected lines and traced writes both get their names from register_name, so the
 * two can be compared as strings. The trace filters keep the order of the accesses.
 */
#include "system/bus_log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "regmap/register_map.hpp"

namespace velmor::systest {
namespace {
constexpr std::uint32_t kIserBase = 0xE000E100;
constexpr unsigned kIserCount = 8;
}  // namespace

std::uint32_t register_address(std::string_view peripheral, std::string_view reg) {
  if (peripheral == "NVIC") {
    for (unsigned k = 0; k < kIserCount; ++k) {
      // Each register is one word wide, so ISER3 is at 0xE000E100 + 4 * 3 = 0xE000E10C.
      if (reg == fmt::format("ISER{}", k)) return kIserBase + 4 * k;
    }
  } else if (const auto* p = regmap::find_peripheral(peripheral)) {
    if (const auto* r = regmap::find_register(*p, reg)) return p->base + r->offset;
  }
  throw std::invalid_argument(fmt::format("no register {}.{}", peripheral, reg));
}

std::string register_name(std::uint32_t address, bool write) {
  if (address >= kIserBase && address < kIserBase + 4 * kIserCount && address % 4 == 0) {
    return fmt::format("NVIC.ISER{}", (address - kIserBase) / 4);
  }
  if (const auto* p = regmap::peripheral_at(address)) {
    const regmap::Register* named = nullptr;
    for (const auto& r : p->registers) {
      if (r.offset != address - p->base) continue;
      // The first register at the offset is kept as a fallback, and a later one replaces it only
      // if it allows the requested direction. An offset without such a register therefore still
      // gets a name instead of a bare address.
      if (named == nullptr || (write ? r.writable : r.readable)) named = &r;
    }
    if (named != nullptr) return fmt::format("{}.{}", p->name, named->name);
  }
  return fmt::format("0x{:08X}", address);
}

std::string describe(const BusAccess& access) {
  return fmt::format("{} {} 0x{:X}", register_name(access.address, access.write),
                     access.write ? "<-" : "->", access.value);
}

std::string describe_write(std::string_view peripheral, std::string_view reg, std::uint32_t value) {
  // Going from name to address and back makes an unknown name throw here, and gives a shared
  // address the name that a traced write would get.
  return fmt::format("{} <- 0x{:X}", register_name(register_address(peripheral, reg)), value);
}

std::vector<std::string> writes_in(const std::vector<BusAccess>& trace) {
  std::vector<std::string> out;
  for (const auto& a : trace) {
    if (!a.write) continue;
    // A bit-band write is one alias write for the CPU; its device access is not listed again.
    const bool alias = a.address >= 0x42000000 && a.address < 0x44000000;
    if (a.bitband && !alias) continue;
    out.push_back(describe(a));
  }
  return out;
}

std::vector<BusAccess> accesses_to(const std::vector<BusAccess>& trace,
                                   std::initializer_list<std::string_view> peripherals) {
  std::vector<BusAccess> out;
  for (const auto& a : trace) {
    const auto* p = regmap::peripheral_at(a.address);
    if (p != nullptr &&
        std::find(peripherals.begin(), peripherals.end(), p->name) != peripherals.end()) {
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace velmor::systest
