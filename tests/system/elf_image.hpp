// What the linker made of the firmware: the symbols and sections of an ELF image, read with
// libelf, with the binding and section of every symbol that the emulator's table leaves out.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::systest {

struct ElfSymbol {
  std::string name;  // as in the file (C++ names mangled)
  std::uint32_t value = 0;
  std::uint32_t size = 0;
  bool weak = false;
  bool object = false;    // STT_OBJECT
  bool function = false;  // STT_FUNC
  std::string section;    // "" for absolute or undefined symbols
};

struct ElfSection {
  std::string name;
  std::uint32_t address = 0;  // run-time address
  std::uint32_t size = 0;
  bool allocated = false;
  std::vector<std::uint8_t> bytes;  // contents, empty for sections without (.bss, .stack)
};

class ElfImage {
 public:
  // Throws std::runtime_error naming the file when it cannot be read as an ELF.
  explicit ElfImage(const std::string& path);

  const std::vector<ElfSymbol>& symbols() const { return symbols_; }
  const std::vector<ElfSection>& sections() const { return sections_; }
  std::optional<ElfSymbol> symbol(std::string_view name) const;
  std::optional<ElfSection> section(std::string_view name) const;
  // The little-endian word or halfword at a run-time address of an allocated section.
  std::optional<std::uint32_t> word(std::uint32_t address) const;
  std::optional<std::uint16_t> halfword(std::uint32_t address) const;

 private:
  std::vector<ElfSymbol> symbols_;
  std::vector<ElfSection> sections_;
};

}  // namespace velmor::systest
