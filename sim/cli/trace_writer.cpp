#include "cli/trace_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "regmap/register_map.hpp"

namespace velmor::cli {
namespace {

// Blocks of the System Control Space, named as the core names them in the trace.
constexpr std::string_view kCoreBlocks[] = {"NVIC", "SCB", "SCS"};

bool is_core_block(std::string_view name) {
  return std::find(std::begin(kCoreBlocks), std::end(kCoreBlocks), name) != std::end(kCoreBlocks);
}

}  // namespace

TraceFilter::TraceFilter(const std::vector<std::string>& names) {
  for (std::string name : names) {
    // Names are upper case in the register map; "uart" means UART, as elsewhere.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    bool known = false;
    if (is_core_block(name)) {
      instances_.push_back(name);
      known = true;
    }
    for (const regmap::Peripheral& p : regmap::peripherals()) {
      if (p.name == name || p.group == name) {
        instances_.emplace_back(p.name);
        known = true;
      }
    }
    if (!known) {
      std::string all;
      for (const regmap::Peripheral& p : regmap::peripherals()) all += fmt::format("{} ", p.name);
      throw std::invalid_argument(
          fmt::format("'{}' is not a peripheral (known: {}GPIO SPI NVIC SCB SCS)", name, all));
    }
  }
}

bool TraceFilter::keeps(std::string_view peripheral) const {
  return instances_.empty() ||
         std::find(instances_.begin(), instances_.end(), peripheral) != instances_.end();
}

std::string trace_header() {
  return "# time (us, 16 MHz tick count), pc, register, bits, R/W, value\n";
}

// "DioCfgPin+0xc" rather than "DioCfgPin(QEL_GPIO_TypeDef*, int, int)+0xc": the firmware's
// function names are unique, and the parameter lists would swamp the column.
namespace {

std::string where(std::uint32_t pc, const SymbolTable& symbols) {
  std::string text = symbols.describe(pc);
  const auto open = text.find('(');
  if (open != std::string::npos) {
    const auto plus = text.rfind('+');
    text.erase(open, (plus == std::string::npos || plus < open ? text.size() : plus) - open);
  }
  return text;
}

}  // namespace

std::string format_access(const BusAccess& a, const SymbolTable& symbols) {
  // A tick is 1/16 us, so four decimals show every tick exactly.
  const std::string time =
      fmt::format("{}.{:04d} us", a.tick / 16, static_cast<unsigned>(a.tick % 16) * 625);
  std::string reg = a.reg.empty() ? fmt::format("{}@0x{:08X}", a.peripheral, a.address)
                                  : fmt::format("{}.{}", a.peripheral, a.reg);
  if (a.bitband) reg += fmt::format(" (bit-band 0x{:08X})", a.address);
  return fmt::format("{:>16}  {:<24} {:<18} {:>2}  {}  0x{:0{}X}\n", time, where(a.pc, symbols),
                     reg, a.width * 8, a.write ? 'W' : 'R', a.value, a.width * 2);
}

TraceWriter::TraceWriter(std::ostream& out, const SymbolTable& symbols, TraceFilter filter)
    : out_(out), symbols_(symbols), filter_(std::move(filter)) {
  out_ << trace_header();
}

void TraceWriter::record(const BusAccess& access) {
  if (filter_.keeps(access.peripheral)) out_ << format_access(access, symbols_);
}

}  // namespace velmor::cli
