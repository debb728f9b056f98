/*
 * Turns the text of an input description into objects that give a voltage for any simulated time.
 * parse_input_source cuts the text into terms, parse_term builds one source from each, and several
 * terms are wrapped in a Sum that asks each of them for every value. All checking happens while
 * parsing, so the volts methods rely on it and test nothing themselves. Mistakes in the text leave
 * through fail as std::invalid_argument, mistakes in a sample file through fail_file as
 * InputFileError. Noise is the one source with changing state.
 */
#include "board/analog_source.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmor {
namespace {

// The converter has 18 bits: 262144 steps, with codes 0 to 0x3FFFF.
constexpr std::uint32_t kCodes = 1u << 18;

[[noreturn]] void fail(std::string_view source_text, const std::string& why) {
  throw std::invalid_argument("invalid input '" + std::string(source_text) + "': " + why);
}

// Only `s` is lowered before comparing, so `suffix` must be given in lower case; "2.5V" then
// matches "v".
bool ends_with(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  std::string_view tail = s.substr(s.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// A decimal number such as 2.5, -1 or 1e-3; nullopt when the text is anything else.
std::optional<double> number(std::string_view text) {
  // Without this test an empty text would pass as 0: strtod consumes nothing, and its end pointer
  // equals the end of the string.
  if (text.empty()) return std::nullopt;
  std::string s(text);
  char* end = nullptr;
  double value = std::strtod(s.c_str(), &end);
  // Stopping short of the end means trailing characters, as in "2.5x". The finite test refuses
  // "inf", "nan" and overflow such as 1e999, which strtod itself accepts.
  if (end != s.c_str() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> code(std::string_view text) {
  int base = 10;
  // A bare "0x" is not treated as hex; it is read as decimal, stops at the 'x' and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars takes no sign for an unsigned type, so "-1" is refused, and a value beyond 32 bits
  // comes back as an error instead of wrapping.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "5v", "2.5v": the reference as a user writes it.
std::string fmt_volts(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%gv", v);
  return text;
}

// What each parsing step needs: the whole input text for error messages, and the reference that
// scales codes to volts. The text is only viewed, so a Context must not outlive the parse.
struct Context {
  std::string_view source_text;
  double vref;
};

// A voltage (2.5v, 100mv) or a converter code (decimal or 0x hex); `level` codes stand for the
// middle of their step, span codes (amplitudes, noise) for a width of that many steps.
double volts_of(const Context& c, std::string_view text, bool level, const char* what) {
  double scale = 0;
  // "mv" has to be tested before "v", because "100mv" ends in both. A scale still at 0 afterwards
  // means no unit was given, and the text is read as a code.
  if (ends_with(text, "mv")) {
    scale = 1e-3;
    text.remove_suffix(2);
  } else if (ends_with(text, "v")) {
    scale = 1;
    text.remove_suffix(1);
  }
  if (scale != 0) {
    const auto v = number(text);
    if (!v)
      fail(c.source_text, std::string(what) + " '" + std::string(text) + "' is not a voltage");
    const double volts = *v * scale;
    // A level is refused outside the converter's range, in volts as in codes.
    if (level && (volts < 0 || volts > c.vref)) {
      fail(c.source_text,
           std::string(what) + " " + std::string(text) + (scale == 1 ? "v" : "mv") +
               (volts < 0 ? " is below 0v" : " is above the reference " + fmt_volts(c.vref)));
    }
    return volts;
  }
  auto k = code(text);
  if (!k) {
    fail(c.source_text, std::string(what) + " '" + std::string(text) +
                            "' is neither a code (0 to 0x3FFFF) nor a voltage (e.g. 2.5v)");
  }
  if (*k >= kCodes) fail(c.source_text, "code " + std::string(text) + " is above 0x3FFFF");
  // With a 5 V reference, 0x20000 as a span is 131072 * 5 / 262144 = 2.5 V; as a level it is half
  // a step (about 9.5 uV) higher. Even the top code 0x3FFFF stays below vref, at 262143.5 steps.
  return (*k + (level ? 0.5 : 0.0)) * c.vref / kCodes;
}

double seconds_of(const Context& c, std::string_view text) {
  double scale = 0;
  // The two-letter units come first, since "10ms" also ends in "s" and would leave "10m" as the
  // number.
  if (ends_with(text, "us")) {
    scale = 1e-6;
    text.remove_suffix(2);
  } else if (ends_with(text, "ms")) {
    scale = 1e-3;
    text.remove_suffix(2);
  } else if (ends_with(text, "s")) {
    scale = 1;
    text.remove_suffix(1);
  }
  auto v = number(text);
  // A time without a unit is refused, not guessed. Zero is refused because Ramp divides by the
  // period.
  if (scale == 0 || !v || *v <= 0) {
    fail(c.source_text, "period '" + std::string(text) + "' must be a positive time such as 10ms");
  }
  return *v * scale;
}

double hertz_of(const Context& c, std::string_view text) {
  double scale = 0;
  if (ends_with(text, "khz")) {
    scale = 1e3;
    text.remove_suffix(3);
  } else if (ends_with(text, "hz")) {
    scale = 1;
    text.remove_suffix(2);
  }
  auto v = number(text);
  if (scale == 0 || !v || *v <= 0) {
    fail(c.source_text, "frequency '" + std::string(text) + "' must be positive, such as 50hz");
  }
  return *v * scale;
}

// Cuts `s` at every `sep` and keeps empty parts, so n separators give n + 1 parts and even an
// empty text gives one. Callers rely on this when they read element 0. The parts are views into
// `s`.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one past the last character, so that the end of the text closes the final part like a
  // separator.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

class Constant : public AnalogSource {
 public:
  explicit Constant(double v) : v_(v) {}
  double volts(double) override { return v_; }

 private:
  double v_;
};

// The phase runs from 0 up to but not including 1, so `to` itself is approached and then the ramp
// jumps back to `from`. From 0 V to 5 V over 10 ms, t = 12.5 ms has phase 0.25 and gives 1.25 V.
class Ramp : public AnalogSource {
 public:
  Ramp(double from, double to, double period) : from_(from), to_(to), period_(period) {}
  double volts(double t) override {
    double phase = std::fmod(t, period_) / period_;
    return from_ + (to_ - from_) * phase;
  }

 private:
  double from_, to_, period_;
};

class Sine : public AnalogSource {
 public:
  Sine(double centre, double amplitude, double hz) : c_(centre), a_(amplitude), hz_(hz) {}
  double volts(double t) override { return c_ + a_ * std::sin(2 * std::numbers::pi * hz_ * t); }

 private:
  double c_, a_, hz_;
};

// Ignores the time and draws the next random number at each call. A run repeats only with the same
// seed and the same number of calls.
class Noise : public AnalogSource {
 public:
  Noise(double sigma, std::uint64_t seed) : rng_(seed), dist_(0.0, sigma) {}
  double volts(double) override { return dist_(rng_); }

 private:
  std::mt19937_64 rng_;
  std::normal_distribution<double> dist_;
};

// Needs at least one row and strictly increasing times; load_csv refuses a file that breaks either
// rule.
class Samples : public AnalogSource {
 public:
  explicit Samples(std::vector<std::pair<double, double>> rows) : rows_(std::move(rows)) {}
  double volts(double t) override {
    if (t <= rows_.front().first) return rows_.front().second;
    if (t >= rows_.back().first) return rows_.back().second;
    // Finds the first row later than t. The two returns above keep t strictly inside the table, so
    // both this row and the one before it exist. Between rows (0, 1) and (2, 3), t = 0.5 gives 1 +
    // 2 * 0.5 / 2 = 1.5.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), t,
                               [](double x, const auto& row) { return x < row.first; });
    const auto& [t1, v1] = *it;
    const auto& [t0, v0] = *(it - 1);
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
  }

 private:
  std::vector<std::pair<double, double>> rows_;
};

class Sum : public AnalogSource {
 public:
  explicit Sum(std::vector<std::unique_ptr<AnalogSource>> terms) : terms_(std::move(terms)) {}
  double volts(double t) override {
    double v = 0;
    // Each term is asked exactly once per call, which keeps every noise stream in step with the
    // calls.
    for (auto& term : terms_) v += term->volts(t);
    return v;
  }

 private:
  std::vector<std::unique_ptr<AnalogSource>> terms_;
};

// Bounds on what a sample file may hold, so that a device or an endless pipe given as the file
// ends with an error instead of filling memory.
constexpr std::size_t kMaxCsvLine = 4096;
constexpr std::size_t kMaxCsvRows = 10'000'000;

[[noreturn]] void fail_file(const std::string& path, const std::string& why) {
  throw InputFileError(path + ": " + why);
}

// Reads one line into `line`; false at the end of the input. Throws on a line that never ends.
bool read_csv_line(const std::string& path, std::istream& in, std::string& line,
                   int number_of_line) {
  line.clear();
  for (int ch; (ch = in.get()) != std::char_traits<char>::eof();) {
    if (ch == '\n') return true;
    // A line of exactly 4096 characters passes if a newline or the end follows; one more character
    // throws.
    if (line.size() == kMaxCsvLine) {
      fail_file(path + ":" + std::to_string(number_of_line),
                "line longer than " + std::to_string(kMaxCsvLine) + " characters");
    }
    line.push_back(static_cast<char>(ch));
  }
  // A last line without a newline still counts; an empty remainder means the input is finished.
  return !line.empty();
}

std::string_view trim(std::string_view f) {
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
  return f;
}

std::unique_ptr<AnalogSource> load_csv(const std::string& path) {
  struct stat st {};
  // Opening a directory for reading can succeed on Linux and fail only at the first read, so it is
  // caught here. If stat itself fails, the open below reports the reason.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail_file(path, "is a directory");
  std::ifstream in(path);
  if (!in) fail_file(path, std::string("cannot open: ") + std::strerror(errno));
  std::vector<std::pair<double, double>> rows;
  std::string line;
  int number_of_line = 0;
  bool first = true;
  while (read_csv_line(path, in, line, number_of_line + 1)) {
    ++number_of_line;
    const std::string where = path + ":" + std::to_string(number_of_line);
    if (rows.size() == kMaxCsvRows) {
      fail_file(path, "holds more than " + std::to_string(kMaxCsvRows) + " samples");
    }
    // Files with CRLF line ends leave a '\r' here, which would make the value field fail as a
    // number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto begin = line.find_first_not_of(" \t");
    // Skipped before `first` is cleared, so a header may follow comments and blank lines.
    if (begin == std::string::npos || line[begin] == '#') continue;
    const auto fields = split(line, ',');
    const bool was_first = first;
    first = false;
    // A first line whose time is not a number names the columns ("time,volts").
    if (was_first && !number(trim(fields[0]))) continue;
    if (fields.size() != 2) {
      fail_file(where, "'" + line + "' has " + std::to_string(fields.size()) +
                           " fields; expected 'time,value' in seconds and volts");
    }
    const auto t = number(trim(fields[0]));
    const auto v = number(trim(fields[1]));
    if (!t)
      fail_file(where, "time '" + std::string(trim(fields[0])) + "' is not a number of seconds");
    if (!v)
      fail_file(where, "value '" + std::string(trim(fields[1])) + "' is not a number of volts");
    // Equal times are refused too: Samples divides by the difference of neighbouring times.
    if (!rows.empty() && *t <= rows.back().first) fail_file(where, "times must increase");
    rows.emplace_back(*t, *v);
  }
  // The reading loop ends the same way on a read error as at the end of the file, so a partly read
  // file must be told apart here.
  if (in.bad()) fail_file(path, std::string("cannot read: ") + std::strerror(errno));
  if (rows.empty()) fail_file(path, "holds no samples");
  return std::make_unique<Samples>(std::move(rows));
}

std::unique_ptr<AnalogSource> parse_term(const Context& c, std::string_view term,
                                         std::uint64_t seed) {
  auto colon = term.find(':');
  std::string_view kind = term.substr(0, colon);
  // Without the test for npos, npos + 1 would wrap to 0 and `rest` would be the whole term.
  std::string_view rest = colon == std::string_view::npos ? "" : term.substr(colon + 1);
  // Handled before the split at ':', so a file name may itself contain colons.
  if (kind == "csv") {
    if (rest.empty()) fail(c.source_text, "csv needs a file name: csv:FILE");
    return load_csv(std::string(rest));
  }
  auto args = split(rest, ':');
  auto need = [&](std::size_t n, const char* form) {
    // The colon is checked separately because a bare "const" also splits into one (empty) argument
    // and would pass the count.
    if (colon == std::string_view::npos || args.size() != n) {
      fail(c.source_text, std::string("expected ") + form);
    }
  };
  if (kind == "const") {
    need(1, "const:VALUE");
    return std::make_unique<Constant>(volts_of(c, args[0], true, "value"));
  }
  if (kind == "ramp") {
    need(3, "ramp:FROM:TO:PERIOD");
    return std::make_unique<Ramp>(volts_of(c, args[0], true, "start"),
                                  volts_of(c, args[1], true, "end"), seconds_of(c, args[2]));
  }
  if (kind == "sine") {
    need(3, "sine:CENTRE:AMPLITUDE:FREQ");
    return std::make_unique<Sine>(volts_of(c, args[0], true, "centre"),
                                  volts_of(c, args[1], false, "amplitude"), hertz_of(c, args[2]));
  }
  if (kind == "noise") {
    need(1, "noise:SIGMA");
    double sigma = volts_of(c, args[0], false, "sigma");
    // volts_of checks the range of levels only, so a span such as -1mv gets this far.
    if (sigma < 0) fail(c.source_text, "noise sigma must not be negative");
    return std::make_unique<Noise>(sigma, seed);
  }
  fail(c.source_text,
       "unknown source '" + std::string(kind) + "' (expected const, ramp, sine, noise or csv)");
}

}  // namespace

// Splits at the '+' signs that start a new source, so that "1e+3" or a file name with a '+'
// stays whole.
std::vector<std::string_view> split_input_terms(std::string_view source_text) {
  // Must list every kind parse_term knows; a kind missing here would not be split off after a '+'.
  // In "csv:a+b.csv+noise:1mv" only the second '+' is followed by an entry, giving "csv:a+b.csv"
  // and "noise:1mv".
  static constexpr std::string_view kKinds[] = {"const:", "ramp:", "sine:", "noise:", "csv:"};
  std::vector<std::string_view> terms;
  std::size_t start = 0;
  for (std::size_t i = 0; i < source_text.size(); ++i) {
    if (source_text[i] != '+') continue;
    std::string_view next = source_text.substr(i + 1);
    bool starts_source = std::any_of(std::begin(kKinds), std::end(kKinds),
                                     [&](std::string_view k) { return next.starts_with(k); });
    if (starts_source) {
      terms.push_back(source_text.substr(start, i - start));
      start = i + 1;
    }
  }
  terms.push_back(source_text.substr(start));
  return terms;
}

std::unique_ptr<AnalogSource> parse_input_source(std::string_view source_text, double vref,
                                               std::uint64_t seed) {
  Context c{source_text, vref};
  // Written as a negation so that NaN is refused as well.
  if (!(vref > 0)) fail(source_text, "the reference voltage must be positive");
  if (source_text.empty())
    fail(source_text, "empty; expected e.g. const:0x20000 or sine:2.5v:2v:5hz");
  std::vector<std::unique_ptr<AnalogSource>> terms;
  std::uint64_t n = 0;
  for (std::string_view term : split_input_terms(source_text)) {
    if (term.empty()) fail(source_text, "empty term around '+'");
    // `n` counts all terms, not just noise, so putting another term in front of a noise term
    // changes its seed.
    terms.push_back(parse_term(c, term, seed + n++));  // each noise term its own stream
  }
  if (terms.size() == 1) return std::move(terms.front());
  return std::make_unique<Sum>(std::move(terms));
}

std::unique_ptr<AnalogSource> default_input(double vref) {
  // For 5 V this swings 2.25 V around 2.5 V, from 0.25 V to 4.75 V, and so stays clear of both
  // ends of the range.
  return std::make_unique<Sine>(vref / 2, 0.45 * vref, 0.5);
}

}  // namespace velmor
