/*
 * Parses YAML text into a Scenario, checking values as they are converted. Control runs from
 * load_scenario_file(), which bounds the read, through parse_scenario() and scenario() to step()
 * and action(), which picks a converter by the step's kind. The converters return no errors: they
 * call refuse(), which throws a Refusal carrying the node's mark, and parse_scenario() turns that
 * into a LoadError with a one-based position. Context carries the input check and the file's
 * folder down to set_input().
 */
#include "scenario/scenario_loader.hpp"

#include <fmt/format.h>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "board/analog_source.hpp"
#include "core/time_text.hpp"
#include "scenario/pin_names.hpp"

namespace velmor::scenario {
namespace {

// A refusal at a node of the file; caught once, at the top.
struct Refusal {
  YAML::Mark mark;
  std::string message;
  bool unreadable = false;  // a file the step names could not be read
};

// The highest converter code: an expected code above it can never come.
constexpr std::uint64_t kMaxCode = 0x3FFFF;

[[noreturn]] void refuse(const YAML::Node& at, std::string message) {
  throw Refusal{at.Mark(), std::move(message)};
}

constexpr const char* kStepKinds =
    "delay, wait-serial, expect-serial, write-serial, serial-break, set-input, reset, "
    "wait-pin, expect-pin, expect-line, expect-summary";

// A key with nothing after it holds a null node, which is not a scalar, so it is refused here
// along with lists and mappings.
std::string scalar(const YAML::Node& node, std::string_view what) {
  if (!node.IsScalar()) refuse(node, fmt::format("{} must be a single value", what));
  return node.Scalar();
}

std::string text(const YAML::Node& node, std::string_view what) {
  std::string t = scalar(node, what);
  if (t.empty()) refuse(node, fmt::format("{} must not be empty", what));
  return t;
}

// Takes decimal or 0x-prefixed text that must be used up to its last character: "0x1F" drops its
// prefix and gives 31, "010" is decimal 10, and "12a" is refused because parsing stops before the
// end. A sign is refused too, since from_chars takes none for an unsigned type, and a value too
// large for 64 bits shows up in ec.
std::uint64_t number(const YAML::Node& node, std::string_view what, std::uint64_t max) {
  const std::string t = scalar(node, what);
  std::string_view digits = t;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
  if (digits.empty() || ec != std::errc() || ptr != end || value > max) {
    refuse(node, fmt::format("{}: '{}' is not a whole number from 0 to {}", what, t,
                             max > 0xFFFF ? fmt::format("0x{:X}", max) : std::to_string(max)));
  }
  return value;
}

// Rewords parse_duration()'s exception as a refusal at the node, so the message gains a position.
// Zero is refused as well, so a loaded scenario has no empty delay, break or timeout.
Tick time(const YAML::Node& node, std::string_view what) {
  const std::string t = scalar(node, what);
  Tick ticks = 0;
  try {
    ticks = parse_duration(t);
  } catch (const std::invalid_argument& e) {
    refuse(node, fmt::format("{}: {}", what, e.what()));
  }
  if (ticks == 0) refuse(node, fmt::format("{}: '{}' is shorter than one tick", what, t));
  return ticks;
}

// Compares the text itself, so YAML's own booleans such as true are refused like other words.
bool level(const YAML::Node& node) {
  const std::string t = scalar(node, "value");
  if (t == "1" || t == "high") return true;
  if (t == "0" || t == "low") return false;
  refuse(node, fmt::format("value: '{}' is not a pin level: give 0 or 1", t));
}

Pin pin(const YAML::Node& node) {
  const std::string name = text(node, "pin");
  const auto id = parse_board_pin(name);
  if (!id) {
    refuse(node, fmt::format("pin: '{}' is not a pin: give P0.0 to P2.7, or one of {}", name,
                             board_pin_names()));
  }
  return {*id, name};
}

// The fields of a step given as a mapping, each known and given once.
class Fields {
 public:
  // Checks the whole mapping before a field is read, so a misspelt optional field such as a
  // timeout is refused rather than silently left at its default. Repeated keys have to be caught
  // in this loop, because a lookup by key yields just one of them.
  Fields(const YAML::Node& node, std::string_view step, std::set<std::string> known) : node_(node) {
    if (!node.IsMap()) {
      refuse(node, fmt::format("{} takes fields {{{}}}", step, join(known)));
    }
    for (const auto& entry : node) {
      const std::string key = scalar(entry.first, "a field name");
      if (!known.contains(key)) {
        refuse(entry.first,
               fmt::format("unknown field '{}' of {} (known: {})", key, step, join(known)));
      }
      if (given_.contains(key)) refuse(entry.first, fmt::format("field '{}' given twice", key));
      given_.insert(key);
    }
  }
  bool has(const std::string& key) const { return given_.contains(key); }
  // Call has() first for an optional field: a key that is not there gives an invalid node, and
  // reading that throws a YAML exception instead of a refusal that names the field.
  YAML::Node operator[](const std::string& key) const { return node_[key]; }
  YAML::Node require(const std::string& key, std::string_view step) const {
    if (!has(key)) refuse(node_, fmt::format("{} needs the field '{}'", step, key));
    return node_[key];
  }

 private:
  static std::string join(const std::set<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
  }
  YAML::Node node_;
  std::set<std::string> given_;
};

Action wait_serial(const YAML::Node& v) {
  if (v.IsScalar()) return WaitSerial{text(v, "wait-serial"), kDefaultWaitTimeout};
  const Fields f(v, "wait-serial", {"text", "timeout"});
  WaitSerial w{text(f.require("text", "wait-serial"), "text"), kDefaultWaitTimeout};
  if (f.has("timeout")) w.timeout = time(f["timeout"], "timeout");
  return w;
}

Action write_serial(const YAML::Node& v) {
  if (v.IsScalar()) return WriteSerial{text(v, "write-serial")};
  if (!v.IsSequence() || v.size() == 0) {
    refuse(v, "write-serial takes a text or a list of byte values, e.g. [0x41, 13]");
  }
  std::string bytes;
  // Each number becomes one byte: [0x41, 13] gives 'A' and a carriage return. The limit of 255
  // keeps the cast from dropping bits.
  for (const auto& b : v) bytes.push_back(static_cast<char>(number(b, "a byte value", 255)));
  return WriteSerial{bytes};
}

Action wait_pin(const YAML::Node& v) {
  const Fields f(v, "wait-pin", {"pin", "value", "timeout"});
  WaitPin w{pin(f.require("pin", "wait-pin")), level(f.require("value", "wait-pin")),
            kDefaultWaitTimeout};
  if (f.has("timeout")) w.timeout = time(f["timeout"], "timeout");
  return w;
}

Action expect_pin(const YAML::Node& v) {
  const Fields f(v, "expect-pin", {"pin", "value"});
  return ExpectPin{pin(f.require("pin", "expect-pin")), level(f.require("value", "expect-pin"))};
}

Action expect_line(const YAML::Node& v) {
  const Fields f(v, "expect-line", {"code", "min", "max", "timeout"});
  ExpectLine e;
  if (f.has("code")) {
    if (f.has("min") || f.has("max")) refuse(v, "expect-line takes code, or min and max, not both");
    // A single code is stored as a range of one value, so the runner needs just one comparison;
    // exact only changes how its messages word it.
    e.min = e.max = static_cast<std::uint32_t>(number(f["code"], "code", kMaxCode));
    e.exact = true;
  } else if (f.has("min") || f.has("max")) {
    e.min = static_cast<std::uint32_t>(number(f.require("min", "expect-line"), "min", kMaxCode));
    e.max = static_cast<std::uint32_t>(number(f.require("max", "expect-line"), "max", kMaxCode));
    if (e.min > e.max) refuse(f["max"], "expect-line: max is below min");
  } else {
    refuse(v, "expect-line needs the field 'code', or 'min' and 'max'");
  }
  if (f.has("timeout")) e.timeout = time(f["timeout"], "timeout");
  return e;
}

Action expect_summary(const YAML::Node& v) {
  const std::set<std::string> known(std::begin(kSummaryCounters), std::end(kSummaryCounters));
  const Fields f(v, "expect-summary", known);
  ExpectSummary e;
  // Goes by the fixed counter list and not by the file, so the counters are stored, and later
  // compared, in that order however the step lists them.
  for (const char* counter : kSummaryCounters) {
    if (!f.has(counter)) continue;
    const std::uint64_t value = number(f[counter], counter, UINT64_MAX);
    // A lockup ends the run (exit 3) before any later step could see it.
    if (std::string_view(counter) == "faults" && value != 0) {
      refuse(f[counter], "faults: only 0 can be expected: a fault ends the run with exit 3");
    }
    e.counters.emplace_back(counter, value);
  }
  if (e.counters.empty()) refuse(v, "expect-summary needs at least one counter");
  return e;
}

// What the steps need beyond their own text.
struct Context {
  // Both members are references, so a Context must not outlive the arguments of the
  // parse_scenario() call that builds it.
  const InputCheck& check_input;
  const std::string& folder;  // of the scenario file, for relative csv: inputs
};

// The source with each relative csv:FILE taken from `folder`.
std::string files_from_folder(std::string_view source, const std::string& folder) {
  if (folder.empty()) return std::string(source);
  std::string out;
  // Rebuilds the source term by term: with the folder "runs", "csv:ramp.csv" becomes the path of
  // ramp.csv inside runs, while an absolute path and other kinds of term are copied unchanged. A
  // bare "csv:" is copied too and left to the input check, if there is one.
  for (const std::string_view term : split_input_terms(source)) {
    if (!out.empty()) out += '+';
    const std::string_view file = term.starts_with("csv:") ? term.substr(4) : "";
    if (!file.empty() && !std::filesystem::path(file).is_absolute()) {
      out += "csv:" + (std::filesystem::path(folder) / file).string();
    } else {
      out += term;
    }
  }
  return out;
}

Action set_input(const YAML::Node& v, const Context& context) {
  // The path is rewritten before the check, so the string that is checked is the one the step
  // stores. A file that can't be read sets the refusal's unreadable flag, which tells it apart
  // from a malformed source.
  const std::string source = files_from_folder(text(v, "set-input"), context.folder);
  if (context.check_input) {
    try {
      context.check_input(source);
    } catch (const std::invalid_argument& e) {
      refuse(v, fmt::format("set-input: {}", e.what()));
    } catch (const InputFileError& e) {
      throw Refusal{v.Mark(), fmt::format("set-input: {}", e.what()), true};
    }
  }
  return SetInput{source};
}

Action action(const std::string& kind, const YAML::Node& key, const YAML::Node& v,
              const Context& context) {
  // Handled ahead of the null test below, because reset is the one kind whose value has to be
  // missing.
  if (kind == "reset") {
    if (!v.IsNull()) refuse(v, "reset takes no value");
    return Reset{};
  }
  if (v.IsNull()) refuse(key, fmt::format("{} needs a value", kind));
  if (kind == "delay") return Delay{time(v, "delay")};
  if (kind == "wait-serial") return wait_serial(v);
  if (kind == "expect-serial") return ExpectSerial{text(v, "expect-serial")};
  if (kind == "write-serial") return write_serial(v);
  if (kind == "serial-break") return SerialBreak{time(v, "serial-break")};
  if (kind == "set-input") return set_input(v, context);
  if (kind == "wait-pin") return wait_pin(v);
  if (kind == "expect-pin") return expect_pin(v);
  if (kind == "expect-line") return expect_line(v);
  if (kind == "expect-summary") return expect_summary(v);
  refuse(key, fmt::format("unknown step '{}' (known: {})", kind, kStepKinds));
}

Position position_of(const YAML::Mark& mark) {
  return {mark.line + 1, mark.column + 1};
}

// A value quoted in a message ('...' or "...") is cut to this many bytes.
constexpr std::size_t kShownValue = 40;

// Messages quote names and values from the file, also through the input's and the time's own
// messages: a long value is cut, so a 1 MB text still makes a short line.
std::string cut_values(std::string_view message) {
  std::string out;
  std::size_t i = 0;
  while (i < message.size()) {
    const char c = message[i];
    // A quote opens a value when the same character follows further on; a lone apostrophe is
    // copied as it is. A value of 50 bytes keeps its opening quote and first 40 bytes, then gets
    // "..." and the closing quote.
    const std::size_t close = (c == '\'' || c == '"') ? message.find(c, i + 1) : message.npos;
    if (close != message.npos && close - i - 1 > kShownValue) {
      out.append(message.substr(i, 1 + kShownValue)).append("...").push_back(c);
      i = close + 1;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// Control bytes are escaped so that the message stays one line.
std::string one_line(std::string_view message) {
  std::string out;
  for (char c : cut_values(message)) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would be escaped as if it were control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

Step step(const YAML::Node& node, int number, const Context& context) {
  // "- reset" alone, or a mapping of one kind to its value.
  if (node.IsScalar()) {
    if (node.Scalar() == "reset") return {number, position_of(node.Mark()), "reset", Reset{}};
    refuse(node, fmt::format("step '{}' needs a value, e.g. '- delay: 20ms'", node.Scalar()));
  }
  if (!node.IsMap() || node.size() != 1) {
    refuse(node, "a step is one kind and its value, e.g. '- delay: 20ms'");
  }
  const auto entry = *node.begin();
  const std::string kind = scalar(entry.first, "a step kind");
  // The step is placed at its kind's key, not at its value or the list dash.
  return {number, position_of(entry.first.Mark()), kind,
          action(kind, entry.first, entry.second, context)};
}

// Where the first NUL byte of the text stands, if it has one: YAML does not take it, and the
// parser would report it elsewhere.
std::optional<Position> first_nul(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == text.npos) return std::nullopt;
  const std::size_t line_start = text.rfind('\n', at);
  const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  return Position{static_cast<int>(line) + 1,
                  static_cast<int>(at - (line_start == text.npos ? 0 : line_start + 1)) + 1};
}

const Position kStart{1, 1};

Scenario scenario(const YAML::Node& root, const Context& context) {
  const Fields f(root, "a scenario", {"name", "version", "steps"});
  const YAML::Node version = f.require("version", "a scenario");
  // Compared as text, so 1.0 is refused. It comes before the steps, so a file of another version
  // is refused for its version and not for a step this reader doesn't know.
  if (scalar(version, "version") != "1") {
    refuse(version, fmt::format("version {} is not known: this velmor-sim reads version 1",
                                version.Scalar()));
  }
  Scenario s;
  if (f.has("name")) s.name = scalar(f["name"], "name");
  const YAML::Node steps = f.require("steps", "a scenario");
  if (!steps.IsSequence() || steps.size() == 0) refuse(steps, "steps must be a list of steps");
  for (const auto& node : steps) {
    s.steps.push_back(step(node, static_cast<int>(s.steps.size()) + 1, context));
  }
  return s;
}

}  // namespace

std::string LoadError::to_string() const {
  if (position.line == 0) return message;
  return fmt::format("{}:{}: {}", position.line, position.column, message);
}

// The order of the catches matters: DeepRecursion derives from YAML::Exception, which derives from
// std::exception, so each must come before its base, while Refusal stands outside that family. The
// last handler also takes what an input check throws beyond its two expected kinds, if it derives
// from std::exception.
std::variant<Scenario, LoadError> parse_scenario(std::string_view text,
                                                 const InputCheck& check_input,
                                                 const std::string& folder) {
  if (const auto nul = first_nul(text)) return LoadError{*nul, "a NUL byte: a scenario is text"};
  try {
    const std::vector<YAML::Node> documents = YAML::LoadAll(std::string(text));
    if (documents.empty() || documents.front().IsNull()) {
      return LoadError{kStart, "the scenario is empty"};
    }
    if (documents.size() > 1) {
      const YAML::Mark at = documents[1].Mark();
      return LoadError{at.line >= 0 ? position_of(at) : Position{},
                       "a second YAML document: a scenario is one document"};
    }
    return scenario(documents.front(), Context{check_input, folder});
  } catch (const Refusal& r) {
    // A negative mark means the node has no known place in the text; position 0:0 then makes
    // to_string() leave the position out.
    const bool known = r.mark.line >= 0 && r.mark.column >= 0;
    return LoadError{known ? position_of(r.mark) : Position{}, one_line(r.message), r.unreadable};
  } catch (const YAML::DeepRecursion& e) {
    return LoadError{position_of(e.mark),
                     fmt::format("nested more than {} levels deep", e.depth())};
  } catch (const YAML::Exception& e) {
    const bool known = e.mark.line >= 0 && e.mark.column >= 0;
    return LoadError{known ? position_of(e.mark) : Position{}, one_line("not YAML: " + e.msg)};
  } catch (const std::exception& e) {
    return LoadError{{}, one_line(std::string("not a scenario: ") + e.what())};
  }
}

std::variant<Scenario, LoadError> parse_scenario(std::istream& in, const InputCheck& check_input) {
  std::ostringstream text;
  text << in.rdbuf();
  return parse_scenario(text.str(), check_input);
}

std::variant<Scenario, FileError> load_scenario_file(const std::string& path,
                                                     const InputCheck& check_input) {
  // This overload does not throw; a path that can't be examined counts as no directory here and is
  // left for the open below to report.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return FileError{fmt::format("{}: is a directory", path), true};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileError{fmt::format("{}: {}", path, std::strerror(errno)), true};
  // One byte more than a scenario may have tells a file too large, also a device or a FIFO
  // that never ends, without reading it all.
  std::string text(kMaxScenarioBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eof and fail but not bad, so a normal short read passes
  // this test and gcount() then gives the true length.
  if (in.bad()) return FileError{fmt::format("{}: {}", path, std::strerror(errno)), true};
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScenarioBytes) {
    return FileError{
        fmt::format("{}: larger than {} bytes (1 MB), the most a scenario may be", path,
                    kMaxScenarioBytes),
        false};
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  auto result = parse_scenario(text, check_input, folder);
  // Puts the file name in front: "FILE:5:3: message" with a known position, "FILE: message" at
  // 0:0, where the added space follows the colon directly.
  if (auto* error = std::get_if<LoadError>(&result)) {
    return FileError{fmt::format("{}:{}", path,
                                 error->position.line == 0 ? " " + error->message
                                                           : error->to_string()),
                     error->unreadable};
  }
  return std::get<Scenario>(std::move(result));
}

}  // namespace velmor::scenario
