/*
 * Reads an ELF file once, in the constructor, into plain copies of its sections and symbols. The
 * libelf handle and the descriptor are closed before the constructor returns, so later lookups
 * work on memory alone. Sections are loaded first because symbols take their section name from
 * that list. Lookups by name return a copy of the first match, and word and halfword share one
 * reader that goes by run-time address.
 */
#include "system/elf_image.hpp"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <stdexcept>

namespace velmor::systest {

ElfImage::ElfImage(const std::string& path) {
  // libelf requires this call before elf_begin.
  if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf: version mismatch");
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error(path + ": cannot open");
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  std::size_t shstrndx = 0;
  if (elf == nullptr || elf_kind(elf) != ELF_K_ELF || elf_getshdrstrndx(elf, &shstrndx) != 0) {
    if (elf != nullptr) elf_end(elf);
    ::close(fd);
    throw std::runtime_error(path + ": not an ELF file");
  }

  std::vector<std::string> section_names;
  // elf_nextscn starts at section 1, after the reserved null section. Every section must be
  // pushed, even an unnamed one, or the index arithmetic of the symbol pass would pick the wrong
  // name.
  for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn != nullptr; scn = elf_nextscn(elf, scn)) {
    GElf_Shdr shdr;
    gelf_getshdr(scn, &shdr);
    const char* name = elf_strptr(elf, shstrndx, shdr.sh_name);
    ElfSection section{name ? name : "",
                       static_cast<std::uint32_t>(shdr.sh_addr),
                       static_cast<std::uint32_t>(shdr.sh_size),
                       (shdr.sh_flags & SHF_ALLOC) != 0,
                       {}};
    // Other types, such as the NOBITS of .bss, keep their size but get no bytes. The contents are
    // copied because libelf's buffer goes away with elf_end.
    if (shdr.sh_type == SHT_PROGBITS) {
      if (Elf_Data* data = elf_getdata(scn, nullptr); data != nullptr && data->d_buf != nullptr) {
        const auto* p = static_cast<const std::uint8_t*>(data->d_buf);
        section.bytes.assign(p, p + data->d_size);
      }
    }
    sections_.push_back(std::move(section));
  }

  for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn != nullptr; scn = elf_nextscn(elf, scn)) {
    GElf_Shdr shdr;
    gelf_getshdr(scn, &shdr);
    if (shdr.sh_type != SHT_SYMTAB) continue;
    Elf_Data* data = elf_getdata(scn, nullptr);
    const std::size_t count = shdr.sh_entsize ? shdr.sh_size / shdr.sh_entsize : 0;
    // Entry 0 of a symbol table is the reserved null symbol.
    for (std::size_t k = 1; k < count; ++k) {
      GElf_Sym sym;
      gelf_getsym(data, static_cast<int>(k), &sym);
      const char* name = elf_strptr(elf, shdr.sh_link, sym.st_name);
      if (name == nullptr || *name == '\0') continue;
      ElfSymbol s;
      s.name = name;
      s.value = static_cast<std::uint32_t>(sym.st_value);
      s.size = static_cast<std::uint32_t>(sym.st_size);
      s.weak = GELF_ST_BIND(sym.st_info) == STB_WEAK;
      s.object = GELF_ST_TYPE(sym.st_info) == STT_OBJECT;
      s.function = GELF_ST_TYPE(sym.st_info) == STT_FUNC;
      // Section indices count from 1 in the file, from 0 in sections_.
      if (sym.st_shndx != SHN_UNDEF && sym.st_shndx < SHN_LORESERVE &&
          sym.st_shndx <= sections_.size()) {
        s.section = sections_[sym.st_shndx - 1].name;
      }
      symbols_.push_back(std::move(s));
    }
  }
  elf_end(elf);
  ::close(fd);
}

std::optional<ElfSymbol> ElfImage::symbol(std::string_view name) const {
  for (const auto& s : symbols_) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

std::optional<ElfSection> ElfImage::section(std::string_view name) const {
  for (const auto& s : sections_) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

namespace {
std::optional<std::uint32_t> read_le(const std::vector<ElfSection>& sections, std::uint32_t address,
                                     unsigned width) {
  for (const auto& s : sections) {
    // The whole read must lie within the stored bytes: in a 12-byte section at 0x20000000 a word
    // at 0x20000008 is accepted, one at 0x20000009 is not. Sections that are not allocated
    // commonly have address 0 and would otherwise answer for low addresses.
    if (!s.allocated || address < s.address || address + width > s.address + s.bytes.size()) {
      continue;
    }
    std::uint32_t value = 0;
    for (unsigned k = 0; k < width; ++k) {
      // The lowest address gives the lowest byte: 78 56 34 12 becomes 0x12345678.
      value |= std::uint32_t{s.bytes[address - s.address + k]} << (8 * k);
    }
    return value;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::uint32_t> ElfImage::word(std::uint32_t address) const {
  return read_le(sections_, address, 4);
}

std::optional<std::uint16_t> ElfImage::halfword(std::uint32_t address) const {
  auto v = read_le(sections_, address, 2);
  if (!v) return std::nullopt;
  return static_cast<std::uint16_t>(*v);
}

}  // namespace velmor::systest
