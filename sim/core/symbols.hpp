// The symbol table of a loaded firmware ELF, with the extents of its allocated sections.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

struct Symbol {
  std::string name;       // demangled for C++ names
  std::uint32_t address;  // bit 0 cleared for Thumb functions
  std::uint32_t size;
  bool function;
  bool weak = false;  // a weak definition (a default handler alias)
};

struct Section {
  std::string name;  // ".text", ".stack"
  std::uint32_t address;
  std::uint32_t size;
};

class SymbolTable {
 public:
  void add(Symbol s);
  void add_section(Section s);
  void clear();
  std::optional<Symbol> find(std::string_view name) const;
  std::optional<Section> find_section(std::string_view name) const;
  // The function or object that contains `address`, for "symbol+offset" in traces.
  std::optional<Symbol> containing(std::uint32_t address) const;
  // "UART_Int_Handler+0x6", or "0x000001a4" where no symbol contains the address.
  std::string describe(std::uint32_t address) const;
  const std::vector<Symbol>& all() const { return symbols_; }

 private:
  std::vector<Symbol> symbols_;
  std::vector<Section> sections_;
};

}  // namespace velmor
