#include "core/symbols.hpp"

#include <algorithm>
#include <cstdio>

namespace velmor {

namespace {

// "DioCfgPin(QEL_GPIO_TypeDef*, int, int)" -> "DioCfgPin"
std::string_view without_parameters(std::string_view name) {
  auto paren = name.find('(');
  return paren == std::string_view::npos ? name : name.substr(0, paren);
}

// Several names may share an address (weak aliases of one default handler). The choice must
// not depend on the order of the symbol table: strong before weak, functions before objects,
// then the shortest and alphabetically first name.
bool preferred(const Symbol& a, const Symbol& b) {
  if (a.weak != b.weak) return !a.weak;
  if (a.function != b.function) return a.function;
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

}  // namespace

void SymbolTable::add(Symbol s) {
  symbols_.push_back(std::move(s));
}

void SymbolTable::add_section(Section s) {
  sections_.push_back(std::move(s));
}

void SymbolTable::clear() {
  symbols_.clear();
  sections_.clear();
}

std::optional<Section> SymbolTable::find_section(std::string_view name) const {
  for (const auto& s : sections_) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

std::optional<Symbol> SymbolTable::find(std::string_view name) const {
  for (const auto& s : symbols_) {
    if (s.name == name) return s;
  }
  const Symbol* best = nullptr;
  for (const auto& s : symbols_) {
    if (s.function && without_parameters(s.name) == name && (!best || preferred(s, *best))) {
      best = &s;
    }
  }
  if (best) return *best;
  return std::nullopt;
}

std::optional<Symbol> SymbolTable::containing(std::uint32_t address) const {
  const Symbol* best = nullptr;
  for (const auto& s : symbols_) {
    bool inside =
        s.size == 0 ? address == s.address : address >= s.address && address - s.address < s.size;
    if (!inside) continue;
    if (!best || preferred(s, *best)) best = &s;
  }
  if (best) return *best;
  return std::nullopt;
}

std::string SymbolTable::describe(std::uint32_t address) const {
  char text[16];
  auto s = containing(address);
  if (!s) {
    std::snprintf(text, sizeof text, "0x%08x", address);
    return text;
  }
  if (address == s->address) return s->name;
  std::snprintf(text, sizeof text, "+0x%x", address - s->address);
  return s->name + text;
}

}  // namespace velmor
