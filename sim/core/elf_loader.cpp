/*
 * Turns a firmware file into load bytes, symbols and an entry address, using libelf. The path
 * opens the file, checks its header, copies the loadable segments and then gathers named sections
 * and symbols, in that order, so later steps can rely on a 32-bit little-endian ARM executable
 * whose header tables lie inside the file. Whatever step finds a problem throws ElfError through
 * one function, and no partial image is returned.
 */
#include "core/elf_loader.hpp"

#include <cxxabi.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmor {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
  throw ElfError(path + ": " + reason);
}

// Only mangled names are demangled: a plain C name such as the global "i" is also a valid
// mangled type ("int") to __cxa_demangle.
std::string demangle(const char* name) {
  if (name[0] != '_' || name[1] != 'Z') return name;
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so the pointer releases it with free. A name such
  // as "_Z3foov" becomes "foo()"; one that cannot be demangled is kept as it stands.
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// The range must fit in a single region: one that runs from a region into its neighbour is
// refused. The sums are 64-bit, so a range ending at the top of the 32-bit address space does not
// wrap to a small number and pass.
bool inside(std::span<const MemoryRegion> memory, std::uint64_t address, std::uint64_t size) {
  for (const auto& r : memory) {
    if (address >= r.base && address + size <= std::uint64_t{r.base} + r.size) return true;
  }
  return false;
}

// Owns the file descriptor and the libelf handle for the time of the read.
class ElfFile {
 public:
  explicit ElfFile(const std::string& path) : path_(path) {
    // libelf requires elf_version before its other calls, so this comes before elf_begin.
    if (elf_version(EV_CURRENT) == EV_NONE) refuse(path, "libelf is unusable");
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0) refuse(path, std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) refuse(path, "not a regular file");
    size_ = static_cast<std::uint64_t>(st.st_size);
    elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
    if (!elf_) refuse(path, std::string("cannot read: ") + elf_errmsg(-1));
  }
  ~ElfFile() {
    if (elf_) elf_end(elf_);
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would share the descriptor and handle, and both destructors would then release them.
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  Elf* elf() const { return elf_; }
  std::uint64_t size() const { return size_; }
  [[noreturn]] void corrupt(const std::string& what) const {
    refuse(path_, what + ": " + elf_errmsg(-1));
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  Elf* elf_ = nullptr;
};

void check_header(const std::string& path, const ElfFile& file, GElf_Ehdr& header) {
  // libelf does not recognise a file too short for its header as ELF. Comparing the raw magic
  // bytes tells a cut-off ELF file from a file of another kind.
  if (elf_kind(file.elf()) != ELF_K_ELF) {
    char* raw = elf_rawfile(file.elf(), nullptr);
    bool magic = raw && file.size() >= SELFMAG && std::memcmp(raw, ELFMAG, SELFMAG) == 0;
    refuse(path, magic ? "truncated: the ELF header is incomplete" : "not an ELF file");
  }
  int elf_class = gelf_getclass(file.elf());
  if (elf_class == ELFCLASS64) refuse(path, "64-bit ELF, expected a 32-bit ARM executable");
  if (elf_class != ELFCLASS32) refuse(path, "unknown ELF class, expected a 32-bit ARM executable");
  if (!gelf_getehdr(file.elf(), &header)) file.corrupt("truncated or corrupt ELF header");
  if (header.e_ident[EI_DATA] != ELFDATA2LSB)
    refuse(path, "big-endian ELF, expected little-endian");
  if (header.e_machine != EM_ARM) {
    refuse(path, fmt::format("machine {} is not ARM (40)", header.e_machine));
  }
  if (header.e_type != ET_EXEC)
    refuse(path, fmt::format("ELF type {} is not an executable", header.e_type));
  // Widened to 64 bits before multiplying, so large header values cannot wrap below the file size.
  // With an offset of 52 and two entries of 32 bytes the table ends at 116, and a file of 100
  // bytes is refused.
  std::uint64_t table_end = header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
  if (table_end > file.size())
    refuse(path, "truncated: program headers lie past the end of the file");
  std::uint64_t sections_end = header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize;
  if (sections_end > file.size())
    refuse(path, "truncated: section headers lie past the end of the file");
}

std::vector<ElfSegment> read_segments(const std::string& path, const ElfFile& file,
                                      std::span<const MemoryRegion> memory) {
  std::size_t count = 0;
  if (elf_getphdrnum(file.elf(), &count) != 0) file.corrupt("unreadable program headers");
  std::vector<ElfSegment> segments;
  for (std::size_t n = 0; n < count; ++n) {
    GElf_Phdr ph;
    if (!gelf_getphdr(file.elf(), static_cast<int>(n), &ph))
      file.corrupt("unreadable program header");
    // Entries of other types and empty segments put nothing in memory, so they are not
    // range-checked either.
    if (ph.p_type != PT_LOAD || ph.p_memsz == 0) continue;
    // A well-formed segment never holds more file bytes than it occupies in memory.
    if (ph.p_filesz > ph.p_memsz) {
      refuse(path, fmt::format("segment {} has a file part larger than its memory size ({} > {})",
                               n, ph.p_filesz, ph.p_memsz));
    }
    if (ph.p_offset + ph.p_filesz > file.size()) {
      refuse(path, fmt::format("truncated: segment {} needs {} bytes, the file has {}", n,
                               ph.p_offset + ph.p_filesz, file.size()));
    }
    // The file part lands at the load address; a part only zero-filled exists at run time only.
    std::uint64_t loaded = ph.p_paddr == ph.p_vaddr ? ph.p_memsz : ph.p_filesz;
    // Both addresses must be valid. For initialised data stored in flash and run from SRAM, with
    // 0x100 file bytes and 0x300 in memory, 0x100 bytes are checked at the load address and 0x300
    // at the run address.
    if (!inside(memory, ph.p_paddr, loaded) || !inside(memory, ph.p_vaddr, ph.p_memsz)) {
      refuse(path, fmt::format("segment {} at 0x{:08x} ({} bytes) lies outside flash and SRAM", n,
                               ph.p_paddr, ph.p_memsz));
    }
    // The vector starts as zeros and the file part is copied over its front, so a zero-filled tail
    // needs no extra step. The checks above ensure that `loaded` is at least p_filesz, which keeps
    // the copy inside the vector.
    ElfSegment seg{static_cast<std::uint32_t>(ph.p_paddr), std::vector<std::uint8_t>(loaded, 0)};
    if (ph.p_filesz > 0) {
      char* raw = elf_rawfile(file.elf(), nullptr);
      if (!raw) file.corrupt("unreadable file contents");
      std::memcpy(seg.bytes.data(), raw + ph.p_offset, ph.p_filesz);
    }
    segments.push_back(std::move(seg));
  }
  if (segments.empty()) refuse(path, "no loadable segment");
  return segments;
}

SymbolTable read_symbols(const ElfFile& file) {
  SymbolTable table;
  std::size_t names = 0;
  // Section names are offsets into a string table of their own; this finds its index.
  if (elf_getshdrstrndx(file.elf(), &names) != 0) file.corrupt("unreadable section names");
  Elf_Scn* section = nullptr;
  while ((section = elf_nextscn(file.elf(), section)) != nullptr) {
    GElf_Shdr sh;
    if (!gelf_getshdr(section, &sh)) file.corrupt("unreadable section header");
    // Only sections that occupy memory at run time are recorded, which leaves out debug
    // information and the symbol table itself.
    if (sh.sh_flags & SHF_ALLOC) {
      const char* name = elf_strptr(file.elf(), names, sh.sh_name);
      if (name && name[0] != '\0') {
        table.add_section(
            {name, static_cast<std::uint32_t>(sh.sh_addr), static_cast<std::uint32_t>(sh.sh_size)});
      }
    }
    // A zero entry size would divide by zero below. A stripped file has no such section and simply
    // yields no symbols.
    if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize == 0) continue;
    Elf_Data* data = elf_getdata(section, nullptr);
    if (!data) file.corrupt("unreadable symbol table");
    std::size_t count = sh.sh_size / sh.sh_entsize;
    for (std::size_t n = 0; n < count; ++n) {
      GElf_Sym sym;
      if (!gelf_getsym(data, static_cast<int>(n), &sym)) file.corrupt("unreadable symbol");
      int type = GELF_ST_TYPE(sym.st_info);
      if (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE) continue;
      // For a symbol table, sh_link is the index of the string table that holds its names.
      const char* name = elf_strptr(file.elf(), sh.sh_link, sym.st_name);
      // Mapping symbols ($t, $d) and unnamed entries say nothing a user looks for.
      if (!name || name[0] == '\0' || name[0] == '$') continue;
      // An untyped symbol is kept if it is defined, as assembly labels often are; an undefined one
      // has no address to offer.
      if (type == STT_NOTYPE && sym.st_shndx == SHN_UNDEF) continue;
      bool function = type == STT_FUNC;
      auto address = static_cast<std::uint32_t>(sym.st_value);
      // Bit 0 of a function's symbol value marks Thumb code and is not part of the address: 0x101
      // is stored as 0x100, which is what a program counter can match.
      if (function) address &= ~1u;
      table.add(Symbol{demangle(name), address, static_cast<std::uint32_t>(sym.st_size), function,
                       GELF_ST_BIND(sym.st_info) == STB_WEAK});
    }
  }
  return table;
}

}  // namespace

ElfImage read_elf(const std::string& path, std::span<const MemoryRegion> memory) {
  ElfFile file(path);
  GElf_Ehdr header;
  check_header(path, file, header);
  ElfImage image;
  image.segments = read_segments(path, file, memory);
  image.symbols = read_symbols(file);
  image.entry = static_cast<std::uint32_t>(header.e_entry);
  return image;
}

}  // namespace velmor
