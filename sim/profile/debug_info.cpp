/*
 * Reads an ELF file into plain tables: line ranges and row starts from the line table, and data
 * marks from the symbol table. libelf and libdw are used only during read(), where the symbols
 * come first because their function starts decide which line sequences count. Afterwards line_at
 * and is_data answer by binary search, which relies on read() having sorted both tables.
 */
#include "profile/debug_info.hpp"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

namespace velmor::profile {

namespace {

// The file descriptor, libelf's handle and libdw's, for the time of the read.
class Handles {
 public:
  explicit Handles(const std::string& path) {
    // libelf requires this call before its other functions.
    if (elf_version(EV_CURRENT) == EV_NONE) throw DebugInfoError(path + ": libelf is unusable");
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw DebugInfoError(path + ": " + std::strerror(errno));
    elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
    if (!elf_ || elf_kind(elf_) != ELF_K_ELF) {
      throw DebugInfoError(path + ": not an ELF file");
    }
    dwarf_ = dwarf_begin_elf(elf_, DWARF_C_READ, nullptr);  // null without DWARF
  }
  ~Handles() {
    // The reverse of opening: libdw reads through the ELF handle, and that through the descriptor.
    if (dwarf_) dwarf_end(dwarf_);
    if (elf_) elf_end(elf_);
    if (fd_ >= 0) ::close(fd_);
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  Elf* elf() const { return elf_; }
  Dwarf* dwarf() const { return dwarf_; }

 private:
  // 0 is a valid descriptor, so -1 marks none.
  int fd_ = -1;
  Elf* elf_ = nullptr;
  Dwarf* dwarf_ = nullptr;
};

// One line-table row; its code runs to the next row's address, and an end_sequence row only marks
// the end.
struct Row {
  std::uint32_t address;
  std::string file;
  std::uint32_t line;
  bool end_sequence;
};

std::string joined(const char* directory, const char* file) {
  // "/src" and "a.c" give "/src/a.c"; an absolute file, or a missing directory, leaves the file as
  // it is.
  if (!directory || file[0] == '/') return file;
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + file;
}

// Each line sequence of each compilation unit, in the order of the table.
std::vector<std::vector<Row>> read_sequences(Dwarf* dwarf) {
  std::vector<std::vector<Row>> sequences;
  Dwarf_Off offset = 0, next = 0;
  std::size_t header = 0;
  // A nonzero result is the end or an error, and both stop the walk. The unit's DIE lies `header`
  // bytes past its offset.
  while (dwarf_nextcu(dwarf, offset, &next, &header, nullptr, nullptr, nullptr) == 0) {
    Dwarf_Die unit;
    Dwarf_Lines* lines = nullptr;
    std::size_t count = 0;
    if (dwarf_offdie(dwarf, offset + header, &unit) &&
        dwarf_getsrclines(&unit, &lines, &count) == 0) {
      Dwarf_Attribute attribute;
      const char* directory = dwarf_formstring(dwarf_attr(&unit, DW_AT_comp_dir, &attribute));
      std::vector<Row> sequence;
      for (std::size_t n = 0; n < count; ++n) {
        Dwarf_Line* line = dwarf_onesrcline(lines, n);
        Dwarf_Addr address = 0;
        int number = 0;
        bool end = false;
        if (!line || dwarf_lineaddr(line, &address) != 0 || dwarf_lineno(line, &number) != 0 ||
            dwarf_lineendsequence(line, &end) != 0) {
          continue;
        }
        const char* file = dwarf_linesrc(line, nullptr, nullptr);
        sequence.push_back({static_cast<std::uint32_t>(address), joined(directory, file ? file : "??"),
                            static_cast<std::uint32_t>(number), end});
        // Rows count only once their end row is seen; a trailing sequence without one is dropped.
        if (end) {
          sequences.push_back(std::move(sequence));
          sequence.clear();
        }
      }
    }
    offset = next;
  }
  return sequences;
}

bool has_section(Elf* elf, const char* wanted) {
  std::size_t names = 0;
  if (elf_getshdrstrndx(elf, &names) != 0) return false;
  for (Elf_Scn* section = nullptr; (section = elf_nextscn(elf, section));) {
    GElf_Shdr header;
    if (!gelf_getshdr(section, &header)) continue;
    const char* name = elf_strptr(elf, names, header.sh_name);
    if (name && std::strcmp(name, wanted) == 0) return true;
  }
  return false;
}

struct ElfSymbols {
  std::set<std::uint32_t> function_starts;
  std::vector<std::pair<std::uint32_t, bool>> mapping;  // $d: true, $t and $a: false
};

ElfSymbols read_symbols(Elf* elf) {
  ElfSymbols out;
  for (Elf_Scn* section = nullptr; (section = elf_nextscn(elf, section));) {
    GElf_Shdr header;
    // Only the full symbol table is read, so an image stripped of it yields no function starts and
    // thus no lines.
    if (!gelf_getshdr(section, &header) || header.sh_type != SHT_SYMTAB) continue;
    Elf_Data* data = elf_getdata(section, nullptr);
    if (!data || header.sh_entsize == 0) continue;
    const std::size_t count = header.sh_size / header.sh_entsize;
    for (std::size_t n = 0; n < count; ++n) {
      GElf_Sym symbol;
      if (!gelf_getsym(data, static_cast<int>(n), &symbol)) continue;
      const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
      const auto address = static_cast<std::uint32_t>(symbol.st_value);
      // Bit 0 marks Thumb code in a function symbol: 0x201 is stored as 0x200 to match the line
      // table.
      if (GELF_ST_TYPE(symbol.st_info) == STT_FUNC) out.function_starts.insert(address & ~1u);
      // Accepts "$d" and "$t.3" but not "$data".
      if (!name || name[0] != '$' || !name[1] || (name[2] && name[2] != '.')) continue;
      if (name[1] == 'd') out.mapping.emplace_back(address, true);
      if (name[1] == 't' || name[1] == 'a') out.mapping.emplace_back(address, false);
    }
  }
  // At one address false sorts before true, so is_data finds the data mark last.
  std::sort(out.mapping.begin(), out.mapping.end());
  return out;
}

}  // namespace

DebugInfo DebugInfo::read(const std::string& path) {
  Handles handles(path);
  DebugInfo info;
  const ElfSymbols symbols = read_symbols(handles.elf());
  // Set before the early return, so is_data works without line information.
  info.mapping_ = symbols.mapping;
  if (!handles.dwarf() || !has_section(handles.elf(), ".debug_line")) return info;

  std::map<std::string, std::uint32_t> file_index;
  auto file_of = [&](const std::string& name) {
    auto [it, added] = file_index.emplace(name, static_cast<std::uint32_t>(info.files_.size()));
    if (added) info.files_.push_back(name);
    return it->second;
  };
  for (const std::vector<Row>& sequence : read_sequences(handles.dwarf())) {
    // The linker leaves the rows of discarded functions at address 0, where the vector table
    // is: a sequence counts only where a function starts.
    if (sequence.empty() || !symbols.function_starts.count(sequence.front().address)) continue;
    for (std::size_t n = 0; n + 1 < sequence.size(); ++n) {
      const Row& row = sequence[n];
      const SourceLine where{file_of(row.file), row.line};
      info.starts_.push_back({row.address, where});
      // Of several rows at one address the last describes the instruction there.
      const std::uint32_t end = sequence[n + 1].address;
      if (end > row.address) info.ranges_.push_back({row.address, end, where});
    }
  }
  std::sort(info.ranges_.begin(), info.ranges_.end(),
            [](const LineRange& a, const LineRange& b) { return a.begin < b.begin; });
  // Sequences that overlap (two copies of one function kept) keep the first.
  std::vector<LineRange> disjoint;
  for (const LineRange& r : info.ranges_) {
    // With [0x200, 0x208) kept, [0x204, 0x20C) is dropped and [0x208, 0x210) stays, since ends are
    // exclusive.
    if (disjoint.empty() || r.begin >= disjoint.back().end) disjoint.push_back(r);
  }
  info.ranges_ = std::move(disjoint);
  return info;
}

std::optional<SourceLine> DebugInfo::line_at(std::uint32_t address) const {
  // Finds the first range beginning after the address; as ranges are disjoint, only the one before
  // it can hold the address, and a gap gives nothing.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                             [](std::uint32_t a, const LineRange& r) { return a < r.begin; });
  if (it == ranges_.begin()) return std::nullopt;
  --it;
  if (address >= it->end) return std::nullopt;
  return it->where;
}

bool DebugInfo::is_data(std::uint32_t address) const {
  // Pairing with true steps past every mark at the address itself. The last mark at or before it
  // holds until the next one; before the first, the answer is false.
  auto it = std::upper_bound(mapping_.begin(), mapping_.end(), std::make_pair(address, true));
  return it != mapping_.begin() && std::prev(it)->second;
}

}  // namespace velmor::profile
