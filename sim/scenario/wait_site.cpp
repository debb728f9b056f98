#include "scenario/wait_site.hpp"

#include <fmt/format.h>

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

}  // namespace

std::string describe_wait_site(Machine& machine) {
  const std::uint32_t pc = machine.reg(15) & ~1u;
  auto fetch = [&machine](std::uint32_t address) -> std::optional<std::uint16_t> {
    std::uint16_t hw = 0;
    if (!machine.read_memory(address, &hw, sizeof hw)) return std::nullopt;
    return hw;
  };
  const auto loop = loop_around(pc, fetch);
  if (!loop) return fmt::format("{} (not in a wait loop)", code_at(machine, pc));

  std::string site = code_at(machine, loop->first);
  const auto loads =
      polled_loads(loop->first, loop->second, fetch, [&machine](int n) { return machine.reg(n); });
  for (std::size_t n = 0; n < loads.size(); ++n) {
    const std::string name = name_of(machine, loads[n].address);
    site += n == 0 ? " polling " : ", ";
    site += name.empty() ? fmt::format("0x{:08x}", loads[n].address)
                         : fmt::format("{} (0x{:08x})", name, loads[n].address);
  }
  return site;
}

}  // namespace velmor::scenario
