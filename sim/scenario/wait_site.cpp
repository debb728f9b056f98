#include "scenario/wait_site.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "core/loop_loads.hpp"
#include "regmap/register_map.hpp"

namespace velmor::scenario {
namespace {

// "SendString+0x22": the firmware's function names are unique, so the parameter list of a
// C++ name is left out.
std::string code_at(const Machine& machine, std::uint32_t pc) {
  std::string text = machine.symbols().describe(pc);
  const auto open = text.find('(');
  if (open != std::string::npos) {
    const auto plus = text.rfind('+');
    text.erase(open, (plus == std::string::npos || plus < open ? text.size() : plus) - open);
  }
  return text;
}

// "ucTxBufferEmpty", "szData+0x3" or "UART.COMLSR"; "" when nothing names the address. A data
// object that covers the address names it, not a linker marker such as __data_start__.
std::string name_of(const Machine& machine, std::uint32_t address) {
  if (const regmap::Peripheral* p = regmap::peripheral_at(address)) {
    const regmap::Register* r = regmap::find_register(*p, address - p->base, regmap::Access::Read);
    if (r) return fmt::format("{}.{}", p->name, r->name);
    return std::string(p->name);
  }
  for (const Symbol& s : machine.symbols().all()) {
    if (s.function || s.size == 0 || address < s.address || address - s.address >= s.size) {
      continue;
    }
    return address == s.address ? s.name : fmt::format("{}+0x{:x}", s.name, address - s.address);
  }
  return "";
}

std::string polled(const Machine& machine, const std::vector<std::uint32_t>& addresses) {
  std::string text;
  for (std::size_t n = 0; n < addresses.size(); ++n) {
    const std::string name = name_of(machine, addresses[n]);
    text += n == 0 ? " polling " : ", ";
    text += name.empty() ? fmt::format("0x{:08x}", addresses[n])
                         : fmt::format("{} (0x{:08x})", name, addresses[n]);
  }
  return text;
}

}  // namespace

std::string describe_wait_site(Machine& machine,
                               std::span<const std::uint32_t> recent_device_reads) {
  const std::uint32_t pc = machine.reg(15) & ~1u;
  auto fetch = [&machine](std::uint32_t address) -> std::optional<std::uint16_t> {
    std::uint16_t hw = 0;
    if (!machine.read_memory(address, &hw, sizeof hw)) return std::nullopt;
    return hw;
  };

  // A loop of loads and compares: what it reads follows from its code and registers.
  if (const auto loop = loop_around(pc, fetch)) {
    std::vector<std::uint32_t> addresses;
    for (const PolledLoad& load : polled_loads(loop->first, loop->second, fetch,
                                               [&machine](int n) { return machine.reg(n); })) {
      addresses.push_back(load.address);
    }
    return code_at(machine, loop->first) + polled(machine, addresses);
  }

  // A loop that calls a function to read a register: the core is in the loop or, more often, in
  // the function, whose return address is in the loop. What it polls is what it has been reading.
  const std::uint32_t lr = machine.reg(14) & ~1u;
  for (const std::uint32_t anchor : {pc, lr}) {
    const auto loop = calling_loop_around(anchor, fetch);
    if (!loop) continue;
    std::string site = code_at(machine, loop->first);
    const auto calls = loop_calls(loop->first, loop->second, fetch);
    for (std::size_t n = 0; n < calls.size(); ++n) {
      site += (n == 0 ? " calling " : ", ") + code_at(machine, calls[n]);
    }
    std::vector<std::uint32_t> addresses;
    for (const std::uint32_t a : recent_device_reads) {
      if (std::find(addresses.begin(), addresses.end(), a) == addresses.end())
        addresses.push_back(a);
    }
    return site + polled(machine, addresses);
  }
  return fmt::format("{} (not in a wait loop)", code_at(machine, pc));
}

}  // namespace velmor::scenario
