// The register-access trace of --trace: one line per access that reached a peripheral.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.hpp"
#include "core/symbols.hpp"

namespace velmor::cli {

// Which peripherals a trace keeps: instances ("UART", "SPI0", "GP1"), register block types
// ("GPIO", "SPI") or the core's "NVIC", "SCB", "SCS", in any case. Empty keeps every access.
class TraceFilter {
 public:
  TraceFilter() = default;
  // Throws std::invalid_argument naming an entry that is no peripheral of the Velmor.
  explicit TraceFilter(const std::vector<std::string>& names);
  bool keeps(std::string_view peripheral) const;

 private:
  std::vector<std::string> instances_;
};

// "    1234.5625 us  SendString+0x12          UART.COMTX       8  W  0x41"
std::string format_access(const BusAccess& access, const SymbolTable& symbols);
// The comment line that heads a trace file and names its columns.
std::string trace_header();

class TraceWriter {
 public:
  TraceWriter(std::ostream& out, const SymbolTable& symbols, TraceFilter filter);
  void record(const BusAccess& access);

 private:
  std::ostream& out_;
  const SymbolTable& symbols_;
  TraceFilter filter_;
};

}  // namespace velmor::cli
