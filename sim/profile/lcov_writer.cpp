/*
 * Gathers lines, functions and branches into one entry per source file, then prints a record for
 * each. Entries are indexed as in info.files(), which the line table and the sites refer to, so
 * the sites must come from the same DebugInfo. Code that never ran is still listed, with zero
 * counts or "-", since what exists comes from the debug info, symbols and sites rather than from
 * the run.
 */
#include "profile/lcov_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace velmor::profile {

namespace {

struct FunctionEntry {
  std::uint32_t line = 0;
  std::string name;
  std::uint64_t entries = 0;
};

struct FileCoverage {
  std::map<std::uint32_t, std::uint64_t> lines;
  std::vector<FunctionEntry> functions;
  // By line: the conditional instructions, each with its counts, or none where it never ran.
  std::map<std::uint32_t, std::vector<const AddressCounts*>> branches;
};

// An address recorded with zero executions counts as never run, so its branches print "-" and not
// 0.
const AddressCounts* counts_at(const ExecutionRecord& record, std::uint32_t address) {
  auto it = record.addresses.find(address);
  return it == record.addresses.end() || it->second.executed == 0 ? nullptr : &it->second;
}

}  // namespace

void write_lcov(std::ostream& out, const ExecutionRecord& record, const DebugInfo& info,
                const SymbolTable& symbols, const std::vector<ConditionalSite>& sites) {
  std::vector<FileCoverage> files(info.files().size());
  for (const LineStart& start : info.starts()) {
    if (start.where.line == 0) continue;  // code the compiler gave no line
    const AddressCounts* c = counts_at(record, start.address);
    // The lookup creates the line at 0, so one that never ran still gets its DA record. Starts
    // with counts 1 and 10 leave 10, not 11.
    std::uint64_t& count = files[start.where.file].lines[start.where.line];
    count = std::max(count, c ? c->executed : 0);
  }
  // One function a first instruction: of aliases, the name the symbol table prefers.
  std::set<std::uint32_t> named;
  for (const Symbol& s : symbols.all()) {
    if (!s.function || s.size == 0 || named.count(s.address)) continue;
    // Aliases at one address all resolve to the same name here; `named` then keeps later ones from
    // adding it again.
    const auto preferred = symbols.containing(s.address);
    const auto where = info.line_at(s.address);
    if (!preferred || preferred->address != s.address || !where) continue;
    named.insert(s.address);
    const AddressCounts* c = counts_at(record, s.address);
    files[where->file].functions.push_back({where->line, preferred->name, c ? c->entries : 0});
  }
  for (const ConditionalSite& site : sites) {
    if (site.where.line == 0) continue;
    // Order of arrival becomes the block number within the line.
    files[site.where.file].branches[site.where.line].push_back(counts_at(record, site.address));
  }

  for (std::size_t f = 0; f < files.size(); ++f) {
    FileCoverage& file = files[f];
    // A file left with no numbered line gets no record, whatever else it holds.
    if (file.lines.empty()) continue;
    std::sort(file.functions.begin(), file.functions.end(),
              [](const FunctionEntry& a, const FunctionEntry& b) {
                return a.line != b.line ? a.line < b.line : a.name < b.name;
              });
    std::string text = fmt::format("TN:\nSF:{}\n", info.files()[f]);
    unsigned functions_hit = 0, branches_hit = 0, branch_count = 0, lines_hit = 0;
    for (const FunctionEntry& fn : file.functions) text += fmt::format("FN:{},{}\n", fn.line, fn.name);
    for (const FunctionEntry& fn : file.functions) {
      text += fmt::format("FNDA:{},{}\n", fn.entries, fn.name);
      functions_hit += fn.entries > 0;
    }
    text += fmt::format("FNF:{}\nFNH:{}\n", file.functions.size(), functions_hit);
    for (const auto& [line, blocks] : file.branches) {
      for (std::size_t block = 0; block < blocks.size(); ++block) {
        const AddressCounts* c = blocks[block];
        for (unsigned branch = 0; branch < 2; ++branch) {
          const std::uint64_t taken = c ? (branch == 0 ? c->taken : c->not_taken) : 0;
          text += c ? fmt::format("BRDA:{},{},{},{}\n", line, block, branch, taken)
                    : fmt::format("BRDA:{},{},{},-\n", line, block, branch);
          ++branch_count;
          branches_hit += taken > 0;
        }
      }
    }
    text += fmt::format("BRF:{}\nBRH:{}\n", branch_count, branches_hit);
    for (const auto& [line, count] : file.lines) {
      text += fmt::format("DA:{},{}\n", line, count);
      lines_hit += count > 0;
    }
    text += fmt::format("LF:{}\nLH:{}\nend_of_record\n", file.lines.size(), lines_hit);
    out << text;
  }
}

}  // namespace velmor::profile
