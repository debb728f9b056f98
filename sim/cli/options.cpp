/*
 * Turns the command line into a filled Options, or into an exit code when nothing is left to run.
 * Parsing goes in two stages: CLI11 matches the words to options and stores many values as plain
 * text, then the helpers here convert that text and reject what is out of range. The helpers throw
 * instead of printing, and parse_command_line turns their errors into a message on err and
 * kExitUsage. Checks that compare several options come after the values they read are set, so the
 * order of the second stage matters.
 */
#include "cli/options.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "board/analog_source.hpp"
#include "cli/help_text.hpp"
#include "cli/output_file.hpp"
#include "cli/trace_writer.hpp"
#include "cli/usage_words.hpp"

namespace velmor::cli {
namespace {

// A usage error found after CLI11 has parsed the words: "--duration: '5' is not a time ...".
struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Whole numbers are read here rather than by CLI11, which would wrap "-3" around to 2^64 - 3.
std::uint64_t option_count(const char* option, const std::string& text, std::uint64_t max) {
  // from_chars takes no sign for an unsigned type and skips no spaces, so "-3" and " 3" both fail
  // as not a whole number.
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Tested first so that a number that is merely too big gets its own message. With max 65535,
  // "70000" parses to the end and exceeds max, and a number beyond 64 bits gives
  // result_out_of_range with ptr still at the end. "70000x" stops before the end and falls to the
  // next test.
  if (!text.empty() && ptr == end && (ec == std::errc::result_out_of_range || value > max)) {
    throw UsageError(
        fmt::format("{}: '{}' is too large; give a whole number up to {}", option, text, max));
  }
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw UsageError(
        fmt::format("{}: '{}' is not a whole number; give one from 0 to {}", option, text, max));
  }
  return value;
}

// Help lines show an option's value name only, not CLI11's "Needs:"/"Excludes:" notes.
class HelpFormatter : public CLI::Formatter {
 public:
  // Returns the text that follows an option's name in the help. Positionals and flags get none,
  // since a flag has type size 0; an option such as --lines gets " N" from its type_name.
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (opt->get_positional() || opt->get_type_size() == 0) return "";
    return " " + opt->get_type_name();
  }
};

// A positive number of volts, "2.5" or "2.5v".
double option_volts(const char* option, std::string text) {
  // Kept because the suffix is cut off below, while the error message should quote what the user
  // typed.
  const std::string given = text;
  // At most one suffix is removed, so "2.5vv" leaves "2.5v", which does not parse to its end and
  // is refused.
  if (!text.empty() && (text.back() == 'v' || text.back() == 'V')) text.pop_back();
  double volts = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, volts);
  // from_chars also accepts "inf" and "nan". Writing !(volts > 0) catches NaN, for which volts <=
  // 0 would be false, and isfinite catches infinity.
  if (text.empty() || ec != std::errc() || ptr != end || !(volts > 0) || !std::isfinite(volts)) {
    throw UsageError(fmt::format("{}: '{}' is not a positive voltage; give volts, e.g. {} 2.5",
                                 option, given, option));
  }
  return volts;
}

// Reads a time of at least one tick. The zero check throws inside the try on purpose, so its
// message gets the same option name in front as an error from parse_duration.
Tick option_duration(const char* option, const std::string& text) {
  try {
    const Tick t = parse_duration(text);
    if (t == 0) throw std::invalid_argument(fmt::format("'{}' is shorter than one tick", text));
    return t;
  } catch (const std::invalid_argument& e) {
    throw UsageError(fmt::format("{}: {}", option, e.what()));
  }
}

namespace fs = std::filesystem;

// The files an --input reads: the FILE of every csv:FILE term of the sum.
std::vector<std::string> input_files(const std::string& source_text) {
  std::vector<std::string> files;
  for (const std::string_view term : split_input_terms(source_text)) {
    // The 4 is the length of "csv:", so "csv:a.csv" gives "a.csv". Each name is copied into a
    // string of its own, and terms of other kinds are skipped.
    if (term.starts_with("csv:")) files.emplace_back(term.substr(4));
  }
  return files;
}

// Output files must not replace the firmware, an input, each other or a directory.
void check_outputs(const Options& o) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--vcd", &o.vcd}, {"--trace", &o.trace}, {"--coverage", &o.coverage}, {"--profile", &o.profile}};
  for (const auto& [option, path] : outputs) {
    // An empty path means the option is unused.
    if (path->empty()) continue;
    // Also true for a path such as /dev/stdout, or for the file that standard output is redirected
    // to, not just for "-". Output mixed with the report lines would be unusable, so this is
    // allowed only with the serial modes pty and none.
    if (names_standard_output(*path)) {
      if (o.serial == SerialMode::Stdout || o.serial == SerialMode::Stdio) {
        throw UsageError(fmt::format(
            "{}: '{}' is standard output, where the report lines go; add --serial none or "
            "--serial pty",
            option, *path));
      }
      // "-" is not a file name, so the file checks below do not apply to it; a real path to
      // standard output still goes through them.
      if (*path == "-") continue;
    }
    // With an error code, is_directory returns false for a path it cannot examine instead of
    // throwing.
    std::error_code ec;
    if (fs::is_directory(*path, ec)) {
      throw UsageError(fmt::format("{}: {} is a directory", option, *path));
    }
    // Compares destinations rather than spelling, so a symlink to the firmware or another path to
    // it is refused too.
    if (same_destination(*path, o.firmware)) {
      throw UsageError(
          fmt::format("{}: {} is the firmware; refusing to overwrite it", option, *path));
    }
    for (const std::string& input : input_files(o.input)) {
      if (same_destination(*path, input)) {
        throw UsageError(
            fmt::format("{}: {} is the --input file; refusing to overwrite it", option, *path));
      }
    }
  }
  // Starting b at a + 1 compares each pair once and no path with itself: four outputs give six
  // pairs.
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      const std::string &first = *outputs[a].second, &second = *outputs[b].second;
      if (first.empty() || second.empty()) continue;
      // The second test is needed because "-" and "/dev/stdout" are different paths that reach the
      // same stream.
      if (same_destination(first, second) ||
          (names_standard_output(first) && names_standard_output(second))) {
        throw UsageError(fmt::format("{} and {} both name {}", outputs[a].first, outputs[b].first,
                                     first));
      }
    }
  }
}

}  // namespace

// The add_option and add_flag calls bind variables by reference, and nothing is stored in them
// until app.parse runs. The variables therefore have to stay alive up to that call, and their
// initial values are what an absent option leaves behind.
std::variant<Options, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                              std::ostream& err) {
  Options o;
  CLI::App app{kDescription, "velmor-sim"};
  app.footer(kFooter);
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->column_width(32);
  app.set_version_flag("-V,--version", kVersionText);

  // These hold raw text for the second stage, so that an error can name both the option and the
  // word given. The serial default is spelled out so that an absent --serial takes the same branch
  // as --serial stdout.
  std::string duration, vcd_window, serial = "stdout";
  std::vector<std::string> reset_at;
  std::string lines, seed, gdb_port;
  std::string timeout, timeout_exit_code, stall;
  std::string vref;
  bool realtime_flag = false, fast_flag = false;

  app.add_option("FIRMWARE.elf", o.firmware,
                 "Firmware image to run, e.g. build/firmware/Korlithtest.elf")
      ->required();
  // The option pointer is kept so that count() can later tell an absent --lines from one given an
  // empty value, which option_count then rejects.
  auto* lines_opt = app.add_option("--lines", lines, "Stop after N report lines, e.g. --lines 20");
  lines_opt->type_name("N");
  app.add_option("--duration", duration,
                 "Stop after this much simulated time (s, ms, us, ns), e.g. --duration 2s")
      ->type_name("TIME");
  app.add_option("--input", o.input,
                 "Converter input (see INPUT below), e.g. --input const:0x3FFFF")
      ->type_name("SOURCE");
  app.add_option("--seed", seed, "Seed of the noise inputs (default 1), e.g. --seed 7")
      ->type_name("N");
  auto* vref_opt =
      app.add_option("--vref", vref, "Converter reference voltage (default 5), e.g. --vref 2.5")
          ->type_name("VOLTS");
  app.add_option("--serial", serial,
                 "UART to stdout (default), stdio (stdout and stdin), pty for picocom or screen, "
                 "pty:LINK (with a symlink to it) or none, e.g. --serial pty:/tmp/velmor")
      ->type_name("WHERE");
  // This depends on the value of --serial, not just on its presence, which needs() cannot express;
  // the check follows once the mode is known.
  app.add_flag("--serial-wait", o.serial_wait,
               "Hold the core at reset until a program opens the pty, e.g. --serial pty "
               "--serial-wait");
  auto* realtime = app.add_flag("--realtime", realtime_flag,
                                "Pace to the wall clock (default: see PACING), e.g. --realtime");
  auto* fast = app.add_flag("--fast", fast_flag,
                            "Run as fast as the host can (default: see PACING), e.g. --fast");
  // Makes giving both a parse error, so at most one of the two flags is set when the pacing is
  // chosen.
  realtime->excludes(fast);
  auto* vcd =
      app.add_option("--vcd", o.vcd, "Write the board's pins as a VCD waveform, e.g. --vcd run.vcd")
          ->type_name("FILE");
  app.add_option("--vcd-window", vcd_window,
                 "Only record this span of simulated time, e.g. --vcd-window 20ms:45ms")
      ->type_name("T0:T1")
      ->needs(vcd);
  auto* trace =
      app.add_option("--trace", o.trace,
                     "Write one line per peripheral register access, e.g. --trace run.trace")
          ->type_name("FILE");
  // The delimiter splits one word into several entries: "UART,SPI0" becomes "UART" and "SPI0".
  // needs(trace) refuses the filter when --trace is missing.
  app.add_option("--trace-filter", o.trace_filter,
                 "Only trace these peripherals, e.g. --trace-filter UART,SPI0")
      ->type_name("PERIPHERAL,...")
      ->delimiter(',')
      ->needs(trace);
  app.add_option("--coverage", o.coverage,
                 "Write the lines and branches the run executed as an lcov tracefile, e.g. "
                 "--coverage run.info")
      ->type_name("FILE");
  app.add_option("--profile", o.profile,
                 "Write where the instructions and the time went, in callgrind's format, e.g. "
                 "--profile callgrind.out")
      ->type_name("FILE");
  app.add_option("--reset-at", reset_at,
                 "Pull the reset pin at this simulated time; repeatable, e.g. --reset-at 50ms")
      ->type_name("TIME")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  auto* gdb = app.add_option("--gdb", gdb_port,
                             "Serve the GDB remote protocol on 127.0.0.1:PORT, e.g. --gdb 3333")
                  ->type_name("PORT");
  app.add_flag("--gdb-wait", o.gdb_wait,
               "Hold the core at reset until GDB attaches, e.g. --gdb 3333 --gdb-wait")
      ->needs(gdb);
  std::vector<std::string> logs;
  app.add_option("--log", logs,
                 "Print these events on stderr as they happen, e.g. --log guest-errors")
      ->type_name("WHAT,...")
      ->delimiter(',');
  app.add_flag("--quiet,-q", o.quiet, "Leave out the summary at the end, e.g. --quiet");
  app.add_option("--expect-text", o.expect_text,
                 "End with exit 0 once this text was sent; repeatable, in order, e.g. "
                 "--expect-text 'ADC1 Data: 3FFFF'")
      ->type_name("TEXT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--fail-text", o.fail_text,
                 "End with exit 5 when this text is sent; repeatable, e.g. --fail-text Fault")
      ->type_name("TEXT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  auto* timeout_opt =
      app.add_option("--timeout", timeout,
                     "End with exit 42 when this simulated time passes first, e.g. --timeout 2s")
          ->type_name("TIME");
  // Requiring --timeout keeps a changed exit code from being given without the limit it belongs
  // to.
  app.add_option("--timeout-exit-code", timeout_exit_code,
                 "The exit code of --timeout (0 to 255), e.g. --timeout-exit-code 1")
      ->type_name("N")
      ->needs(timeout_opt);
  app.add_option("--stall", stall,
                 "End with exit 4 when the UART sends nothing for this long, e.g. --stall 100ms")
      ->type_name("TIME");
  auto* semihosting = app.add_flag("--semihosting", o.semihosting,
                                   "Serve semihosting calls (bkpt 0xab), as for newlib's rdimon "
                                   "or picolibc's semihost library (see SEMIHOSTING), e.g. "
                                   "--semihosting");
  auto* semihosting_root =
      app.add_option("--semihosting-root", o.semihosting_root,
                     "Let the program open host files under DIR only (default: none), e.g. "
                     "--semihosting-root tests/data")
          ->type_name("DIR")
          ->needs(semihosting);
  app.add_option("--semihosting-cmdline", o.semihosting_cmdline,
                 "The words after the image's name in the program's command line, e.g. "
                 "--semihosting-cmdline '-v 3'")
      ->type_name("TEXT")
      ->needs(semihosting);
  std::string epoch;
  app.add_option("--semihosting-epoch", epoch,
                 "SYS_TIME at reset, in seconds since 1970 (default 0), e.g. "
                 "--semihosting-epoch 1767225600")
      ->type_name("SECONDS")
      ->needs(semihosting);
  // Held apart from o.fast_forward because the flag has the opposite sense; it is inverted after
  // parsing.
  bool no_fast_forward = false;
  auto* exact = app.add_flag("--exact", o.exact,
                             "Check the run against one without fast-forward, in lockstep, e.g. "
                             "--exact");
  // Only the clash with --gdb is left to CLI11. The other conflicts of --exact are tested after
  // parsing, where they get messages that give the reason.
  exact->excludes(gdb);
  app.add_flag("--no-fast-forward", no_fast_forward,
               "Run every cycle of idle wait loops instead of skipping them, e.g. "
               "--no-fast-forward");
  app.add_option("--scenario", o.scenario,
                 "Run the steps of a scenario file (see SCENARIO below), e.g. --scenario check.yaml")
      ->type_name("FILE.yaml");

  // The order of the handlers matters: CLI11's help and version requests derive from ParseError,
  // so they must be caught before it, or --help would end as a usage error.
  try {
    check_words(app, argc, argv);
    app.parse(argc, argv);
  } catch (const std::invalid_argument& e) {
    err << "velmor-sim: " << e.what() << '\n';
    return kExitUsage;
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    out << kVersionText << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "velmor-sim: " << explain(app, e) << '\n';
    return kExitUsage;
  }

  // The second stage. UsageError derives from std::invalid_argument, so the single handler at the
  // end takes every error the helpers throw, and the partly filled Options is dropped.
  try {
    if (lines_opt->count() != 0) {
      o.lines = option_count("--lines", lines, UINT64_MAX);
      // option_count accepts 0, so the lower limit has to be checked here.
      if (*o.lines == 0) throw UsageError("--lines: give at least 1");
    }
    if (!seed.empty()) o.seed = option_count("--seed", seed, UINT64_MAX);
    if (!duration.empty()) o.duration = option_duration("--duration", duration);
    if (vref_opt->count() != 0) o.vref = option_volts("--vref", vref);
    if (serial == "stdout") {
      o.serial = SerialMode::Stdout;
    } else if (serial == "stdio") {
      o.serial = SerialMode::Stdio;
    } else if (serial == "pty" || serial.starts_with("pty:")) {
      o.serial = SerialMode::Pty;
      // "pty:/tmp/velmor" selects the pty with "/tmp/velmor" as the link, plain "pty" leaves the
      // link empty, and "pty:" is refused rather than treated as plain "pty".
      if (serial.starts_with("pty:")) {
        o.serial_link = serial.substr(4);
        if (o.serial_link.empty()) {
          throw UsageError("--serial: 'pty:' names no link; give pty:LINK, e.g. pty:/tmp/velmor");
        }
      }
    } else if (serial == "none") {
      o.serial = SerialMode::None;
    } else {
      throw UsageError(
          fmt::format("--serial: '{}' is not one of stdout, stdio, pty, pty:LINK, none", serial));
    }
    if (o.serial_wait && o.serial != SerialMode::Pty) {
      throw UsageError(fmt::format("--serial-wait: needs --serial pty, not --serial {}", serial));
    }
    o.fast_forward = !no_fast_forward;
    // Must come after the serial mode is settled above; before that, o.serial still holds its
    // default.
    if (o.exact && (o.serial == SerialMode::Pty || o.serial == SerialMode::Stdio)) {
      throw UsageError(
          "--exact: the second run cannot share a serial port; use --serial stdout or none");
    }
    if (o.exact && !o.scenario.empty()) throw UsageError("--exact and --scenario: run them apart");
    if (o.exact && semihosting_root->count() != 0) {
      throw UsageError(
          "--exact and --semihosting-root: the second run would open the files again; run them "
          "apart");
    }
    if (!epoch.empty()) {
      // The limit of UINT32_MAX makes the cast lossless.
      o.semihosting_epoch =
          static_cast<std::uint32_t>(option_count("--semihosting-epoch", epoch, UINT32_MAX));
    }
    // With neither flag given, pacing stays Auto.
    if (realtime_flag) o.pacing = Pacing::Realtime;
    if (fast_flag) o.pacing = Pacing::Fast;
    if (!vcd_window.empty()) {
      try {
        o.vcd_window = parse_window(vcd_window);
      } catch (const std::invalid_argument& e) {
        throw UsageError(fmt::format("--vcd-window: {}", e.what()));
      }
    }
    for (const std::string& t : reset_at) o.reset_at.push_back(option_duration("--reset-at", t));
    // The times may be given in any order, and Options promises them sorted: 80ms then 50ms is
    // stored as 50ms, 80ms. Repeated times are kept.
    std::sort(o.reset_at.begin(), o.reset_at.end());
    if (gdb->count() != 0) {
      // The limit is applied before the cast, so 70000 is refused instead of wrapping around to
      // 4464.
      o.gdb_port = static_cast<std::uint16_t>(option_count("--gdb", gdb_port, 65535));
    }
    if (!o.trace_filter.empty()) {
      try {
        // Built only so that its constructor can reject a bad name now, as a usage error; the
        // object is dropped at once and Options keeps the words themselves.
        TraceFilter{o.trace_filter};
      } catch (const std::invalid_argument& e) {
        throw UsageError(fmt::format("--trace-filter: {}", e.what()));
      }
    }
    // Both lists share one loop, and the address of the list tells which option to name. An empty
    // text is refused because it is contained in any output.
    for (const auto* texts : {&o.expect_text, &o.fail_text}) {
      for (const std::string& text : *texts) {
        if (text.empty()) {
          throw UsageError(fmt::format("{}: give a text that is not empty",
                                       texts == &o.expect_text ? "--expect-text" : "--fail-text"));
        }
      }
    }
    if (!timeout.empty()) o.timeout = option_duration("--timeout", timeout);
    if (!timeout_exit_code.empty()) {
      // Limited to 255 because an exit status keeps only eight bits on POSIX systems: 256 would
      // come out as 0, which reads as success.
      o.timeout_exit_code =
          static_cast<int>(option_count("--timeout-exit-code", timeout_exit_code, 255));
    }
    if (!stall.empty()) o.stall = option_duration("--stall", stall);
    for (const std::string& what : logs) {
      if (what != "guest-errors") {
        throw UsageError(fmt::format("--log: '{}' is not one of guest-errors", what));
      }
      o.log_guest_errors = true;
    }
    // Comes last because it reads o.serial along with the paths, so the serial mode must already
    // have been converted from its text.
    check_outputs(o);
  } catch (const std::invalid_argument& e) {
    err << "velmor-sim: " << e.what() << '\n';
    return kExitUsage;
  }
  return o;
}

}  // namespace velmor::cli
