// The source lines of a firmware ELF, read from its .debug_line with elfutils' libdw, and the
// data its code sections hold (literal pools, marked by the ARM mapping symbols $d).
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmor::profile {

// A refused file; what() is one line "FILE: reason".
struct DebugInfoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SourceLine {
  std::uint32_t file = 0;  // index into DebugInfo::files()
  std::uint32_t line = 0;
  auto operator<=>(const SourceLine&) const = default;
};

// The instructions in [begin, end) belong to `where`.
struct LineRange {
  std::uint32_t begin = 0, end = 0;
  SourceLine where;
};

// A row of the line table: the code of `where` starts at `address` (a line may start in
// several places: a loop's test, an inlined copy).
struct LineStart {
  std::uint32_t address = 0;
  SourceLine where;
};

class DebugInfo {
 public:
  // Throws DebugInfoError when the file is not an ELF that libelf can read.
  static DebugInfo read(const std::string& path);

  // False for an image built without -g (no .debug_line, or one without rows).
  bool has_lines() const { return !ranges_.empty(); }
  const std::vector<std::string>& files() const { return files_; }
  const std::vector<LineRange>& ranges() const { return ranges_; }  // sorted, disjoint
  const std::vector<LineStart>& starts() const { return starts_; }
  std::optional<SourceLine> line_at(std::uint32_t address) const;
  // Whether `address` is data among the code, not an instruction.
  bool is_data(std::uint32_t address) const;

 private:
  std::vector<std::string> files_;
  std::vector<LineRange> ranges_;
  std::vector<LineStart> starts_;
  // Mapping symbols by address: true where data starts, false where code starts again.
  std::vector<std::pair<std::uint32_t, bool>> mapping_;
};

}  // namespace velmor::profile
