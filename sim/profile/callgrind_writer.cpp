/*
 * Turns per-address counts and call edges into costs per function and source position, then prints
 * them as text. The first loop books each address's own cost, the second hangs each call edge on
 * its caller, and both create functions through function_of. Printing comes last: by then every
 * callee has an entry with a name and first position, also one with no cost lines of its own.
 * Functions print in order of key.
 */
#include "profile/callgrind_writer.hpp"

#include <fmt/format.h>

#include <map>
#include <vector>

namespace velmor::profile {

namespace {

struct Cost {
  std::uint64_t instructions = 0;
  Tick ticks = 0;
};

// A position: the file (an index into the names, kUnknownFile for none) and the line.
struct Position {
  // Compares by file, then line, so a map keyed by it groups a function's lines by file, with
  // kUnknownFile last.
  std::uint32_t file = 0, line = 0;
  auto operator<=>(const Position&) const = default;
};

struct CallLine {
  Position site;
  std::uint32_t callee = 0;  // the function's key
  CallCost cost;
};

struct Function {
  std::string name;
  Position first;  // of its first instruction
  std::map<Position, Cost> lines;
  std::vector<CallLine> calls;
};

// Names callgrind's way: "(n) name" the first time, "(n)" after.
class Names {
 public:
  std::string operator()(const std::string& name) {
    // The size is read before the insertion, so numbers start at 1: "main" gives "(1) main", then
    // "(1)".
    auto [it, added] = ids_.emplace(name, ids_.size() + 1);
    return added ? fmt::format("({}) {}", it->second, name) : fmt::format("({})", it->second);
  }

 private:
  std::map<std::string, std::size_t> ids_;
};

class Profile {
 public:
  Profile(const DebugInfo& info, const SymbolTable& symbols) : info_(info), symbols_(symbols) {}

  Position position(std::uint32_t address) const {
    const auto where = info_.line_at(address);
    return where ? Position{where->file, where->line} : Position{kUnknownFile, 0};
  }
  std::string file_name(std::uint32_t file) const {
    return file == kUnknownFile ? "???" : info_.files()[file];
  }
  // The function an address belongs to, keyed by its first address.
  std::uint32_t function_of(std::uint32_t address) {
    const auto symbol = symbols_.containing(address);
    const bool known = symbol && symbol->function;
    // Code outside any function symbol becomes a function of its own per address: with a symbol at
    // 0x200, 0x20A has key 0x200, while an uncovered 0x1A4 is named "0x000001a4".
    const std::uint32_t key = known ? symbol->address : address;
    auto [it, added] = functions_.try_emplace(key);
    if (added) {
      it->second.name = known ? symbol->name : fmt::format("0x{:08x}", address);
      it->second.first = position(key);
    }
    return key;
  }
  std::map<std::uint32_t, Function>& functions() { return functions_; }

  static constexpr std::uint32_t kUnknownFile = 0xFFFFFFFF;

 private:
  const DebugInfo& info_;
  const SymbolTable& symbols_;
  std::map<std::uint32_t, Function> functions_;
};

}  // namespace

void write_callgrind(std::ostream& out, const ExecutionRecord& record, const DebugInfo& info,
                     const SymbolTable& symbols, const std::string& command) {
  Profile profile(info, symbols);
  for (const auto& [address, counts] : record.addresses) {
    Cost& cost = profile.functions()[profile.function_of(address)].lines[profile.position(address)];
    cost.instructions += counts.executed;
    cost.ticks += counts.ticks;
  }
  for (const auto& [edge, cost] : record.calls) {
    const std::uint32_t callee = profile.function_of(edge.callee);
    const std::uint32_t caller = profile.function_of(edge.site);
    profile.functions()[caller].calls.push_back({profile.position(edge.site), callee, cost});
  }

  // Files and functions are numbered apart, and fl=, fi= and cfi= must share one numbering.
  Names files, names;
  std::string text = fmt::format(
      "# callgrind format\nversion: 1\ncreator: velmor-sim\ncmd: {}\npositions: line\n"
      "events: Instructions Ticks\nsummary: {} {}\n",
      command, record.instructions, record.ticks);
  for (auto& [key, fn] : profile.functions()) {
    text += fmt::format("\nfl={}\nfn={}\n", files(profile.file_name(fn.first.file)), names(fn.name));
    std::uint32_t current = fn.first.file;
    // Code from another file, such as an inlined body, needs fi= before its lines; cfi= names only
    // the callee's file and leaves `current` as it is.
    auto in_file = [&](std::uint32_t file) {
      if (file == current) return;
      text += fmt::format("fi={}\n", files(profile.file_name(file)));
      current = file;
    };
    for (const auto& [where, cost] : fn.lines) {
      in_file(where.file);
      text += fmt::format("{} {} {}\n", where.line, cost.instructions, cost.ticks);
    }
    for (const CallLine& call : fn.calls) {
      const Function& callee = profile.functions()[call.callee];
      in_file(call.site.file);
      text += fmt::format("cfi={}\ncfn={}\ncalls={} {}\n{} {} {}\n",
                          files(profile.file_name(callee.first.file)), names(callee.name),
                          call.cost.calls, callee.first.line, call.site.line,
                          call.cost.instructions, call.cost.ticks);
    }
    out << text;
    text.clear();
  }
  // Without functions the header is still unwritten here; otherwise the text is empty.
  out << text;
}

}  // namespace velmor::profile
