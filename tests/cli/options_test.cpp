/*
 * Checks how a command line becomes either a filled Options or an exit code with text on the two
 * output streams. Each test passes its words through parse(), which supplies the program name and
 * captures both streams, and then looks at which alternative the variant holds. Full and bare
 * command lines check the values and defaults, help and version must end with 0, and two tables of
 * bad command lines must end with kExitUsage and a single line on the error stream. Nothing is
 * simulated here, though some rows are about the paths that options name.
 */
#include "cli/options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velmor::cli {
namespace {

// The outcome of one parse. The variant holds Options when a run should follow, and an int exit
// code when the command line itself settles the matter: 0 for help and version, kExitUsage for an
// error.
struct Parsed {
  std::variant<Options, int> result;
  std::string out, err;
};

Parsed parse(std::vector<std::string> words) {
  // The program name takes the argv[0] place. It has to go in before the c_str() pointers are
  // collected, since inserting moves the strings and would leave earlier pointers dangling.
  words.insert(words.begin(), "velmor-sim");
  std::vector<const char*> argv;
  // The pointers borrow from words, which lives until parse returns. No null pointer is added at
  // the end, so argc alone marks where the arguments stop.
  for (const std::string& w : words) argv.push_back(w.c_str());
  std::ostringstream out, err;
  auto result = parse_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
  return {std::move(result), out.str(), err.str()};
}

TEST(Options, ReadsAFullCommandLine) {
  const Parsed p = parse({"fw.elf",        "--lines",      "5",
                          "--duration",    "2s",           "--input",
                          "const:0x3FFFF", "--seed",       "7",
                          "--vref",        "2.5",          "--serial",
                          "pty",           "--fast",       "--vcd",
                          "a.vcd",         "--vcd-window", "1ms:2ms",
                          "--trace",       "a.trace",      "--trace-filter",
                          "UART,SPI0",     "--reset-at",   "50ms",
                          "--reset-at",    "10ms",         "--quiet",
                          "--log",         "guest-errors"});
  // An ASSERT, because std::get below would throw on an exit code; the captured error text then
  // tells why the line was refused.
  ASSERT_TRUE(std::holds_alternative<Options>(p.result)) << p.err;
  const Options& o = std::get<Options>(p.result);
  EXPECT_EQ(o.firmware, "fw.elf");
  EXPECT_EQ(o.lines, 5u);
  // Times are kept in ticks of a 16 MHz clock: 2 s * 16,000,000 = 32,000,000, and likewise 1 ms is
  // 16,000 in the window below.
  EXPECT_EQ(o.duration, 32'000'000u);
  EXPECT_EQ(o.input, "const:0x3FFFF");
  EXPECT_EQ(o.seed, 7u);
  // Comparing doubles exactly works here because 2.5 has an exact binary form; a value such as 3.3
  // would rest on how the text is rounded.
  EXPECT_EQ(o.vref, 2.5);
  EXPECT_EQ(o.serial, SerialMode::Pty);
  EXPECT_EQ(o.pacing, Pacing::Fast);
  EXPECT_EQ(o.vcd_window->begin, 16'000u);
  EXPECT_EQ(o.trace_filter, (std::vector<std::string>{"UART", "SPI0"}));
  EXPECT_EQ(o.reset_at, (std::vector<Tick>{160'000, 800'000}));  // in time order
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.log_guest_errors);
  EXPECT_FALSE(o.gdb_port);
}

TEST(Options, DefaultsAreUnboundedStdoutAutoPaced) {
  const Parsed p = parse({"fw.elf"});
  const Options& o = std::get<Options>(p.result);
  EXPECT_FALSE(o.bounded());
  EXPECT_EQ(o.serial, SerialMode::Stdout);
  EXPECT_EQ(o.pacing, Pacing::Auto);
  EXPECT_TRUE(o.input.empty());
}

TEST(Options, HelpShowsAnExampleForEveryOption) {
  const Parsed p = parse({"--help"});
  EXPECT_EQ(std::get<int>(p.result), 0);
  // The space that ends "--vcd ", "--trace " and "--gdb " keeps the longer --vcd-window,
  // --trace-filter and --gdb-wait from satisfying the search in their place.
  for (const char* option :
       {"--lines", "--duration", "--input", "--seed", "--vref", "--serial", "--realtime", "--fast",
        "--vcd ", "--vcd-window", "--trace ", "--trace-filter", "--coverage", "--profile",
        "--reset-at", "--gdb ",
        "--gdb-wait", "--log", "--quiet", "--semihosting", "--semihosting-root",
        "--semihosting-cmdline", "--semihosting-epoch", "--no-fast-forward", "--exact",
        "--version"}) {
    EXPECT_NE(p.out.find(option), std::string::npos) << option;
  }
  std::istringstream lines(p.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Looks only at lines that open with two spaces and a long option name. The "e.g." must stand
    // on that same line, so help text that wraps before its example fails.
    if (line.starts_with("  --") && line.find("--help") == std::string::npos &&
        line.find("--version") == std::string::npos) {
      EXPECT_NE(line.find("e.g."), std::string::npos) << line;
    }
  }
  for (const char* version : {"--version", "-V"}) {
    EXPECT_EQ(std::get<int>(parse({version}).result), 0);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(parse({version}).out.rfind("velmor-sim ", 0), 0u) << version;
  }
}

TEST(Options, UsageErrorsAreOneLineNamingTheProblem) {
  // Each row gives the words after the program name and a piece of text the error must contain.
  // Several rows depend on paths being compared by what they name and not by spelling: "c" and
  // "./c" are the same file, and "./in.csv" clashes with the csv source inside a sum of two
  // inputs. The /tmp row needs that directory to exist on the host.
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{}, "FIRMWARE.elf is required"},
      {{"fw.elf", "--bogus"}, "--bogus"},
      {{"fw.elf", "--lines", "0"}, "--lines"},
      {{"fw.elf", "--lines", "-3"}, "--lines"},
      {{"fw.elf", "--lines", "many"}, "--lines"},
      {{"fw.elf", "--duration", "5"}, "--duration: '5' is not a time"},
      {{"fw.elf", "--duration", "0ms"}, "--duration"},
      {{"fw.elf", "--vref", "-1"}, "--vref"},
      {{"fw.elf", "--vref", "nan"}, "--vref"},
      {{"fw.elf", "--serial", "usb"}, "--serial"},
      {{"fw.elf", "--realtime", "--fast"}, "--fast"},
      {{"fw.elf", "--vcd-window", "1ms:2ms"}, "--vcd"},
      {{"fw.elf", "--vcd", "a.vcd", "--vcd-window", "5ms:1ms"}, "--vcd-window"},
      {{"fw.elf", "--trace", "t", "--trace-filter", "UART,FOO"}, "'FOO' is not a peripheral"},
      {{"fw.elf", "--trace-filter", "UART"}, "--trace"},
      {{"fw.elf", "--reset-at", "soon"}, "--reset-at"},
      {{"fw.elf", "--gdb", "70000"}, "--gdb"},
      {{"fw.elf", "--gdb-wait"}, "--gdb"},
      {{"fw.elf", "--vcd", "fw.elf"}, "refusing to overwrite"},
      {{"fw.elf", "--vcd", "x", "--trace", "x"}, "both name x"},
      {{"fw.elf", "--trace", "t", "--profile", "t"}, "--trace and --profile both name t"},
      {{"fw.elf", "--coverage", "c", "--profile", "./c"}, "--coverage and --profile both name c"},
      {{"fw.elf", "--coverage", "fw.elf"}, "refusing to overwrite"},
      {{"fw.elf", "--coverage", "-"}, "standard output"},
      {{"fw.elf", "--input", "sine:1v:1v:1hz+csv:in.csv", "--trace", "./in.csv"},
       "in.csv is the --input file"},
      {{"fw.elf", "--vcd", "/tmp"}, "is a directory"},
      {{"fw.elf", "--log", "guest-errors,everything"}, "--log: 'everything' is not one of"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.words);
    std::string shown;
    // All rows share the same assertion lines, so the words are joined to show which row failed.
    for (const auto& w : c.words) shown += w + " ";
    // Leaves the whole test at the first row that parses successfully, as std::get<int> would
    // throw on it; the rows after it are then not run.
    ASSERT_TRUE(std::holds_alternative<int>(p.result)) << shown;
    EXPECT_EQ(std::get<int>(p.result), kExitUsage) << shown;
    EXPECT_EQ(p.err.rfind("velmor-sim: ", 0), 0u) << shown << p.err;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << shown << "-> " << p.err;
    // The first newline must also be the last character. For empty text both sides would be npos
    // and equal, so the prefix check above is what rules out a silent failure.
    EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << shown << p.err;  // exactly one line
  }
}

// Each error names the option, the value and what is wanted, in place of the parser's phrases.
TEST(Options, ErrorsNameTheOptionTheValueAndWhatIsWanted) {
  // Here the message must follow "velmor-sim: " directly, so its beginning is fixed while its end
  // may be left open. The row for the number that is too large stops after "up to " and so does
  // not depend on the limit. In "--lines --fast" the second word must be seen as an option and not
  // taken as the value of the first.
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"fw.elf", "--serial", "pty", "--serial", "none"},
       "--serial: given twice ('pty', then 'none'); give it once"},
      {{"fw.elf", "--vref", "abc"}, "--vref: 'abc' is not a positive voltage; give volts"},
      {{"fw.elf", "--lines"}, "--lines: needs a value N, e.g. --lines 20"},
      {{"fw.elf", "--lines", "--fast"}, "--lines: needs a value N, e.g. --lines 20"},
      {{"fw.elf", "other.elf"}, "'other.elf': one firmware image is enough"},
      {{"fw.elf", "--bogus"}, "--bogus: no such option"},
      {{"fw.elf", "--lines", "99999999999999999999"},
       "--lines: '99999999999999999999' is too large; give a whole number up to "},
      {{"fw.elf", "--input", ""}, "--input: the value is empty; give SOURCE, e.g. --input "},
      {{"fw.elf", "--vcd", ""}, "--vcd: the value is empty; give FILE, e.g. --vcd run.vcd"},
      {{"fw.elf", "--realtime", "--fast"}, "--fast: cannot go with --realtime"},
      {{"fw.elf", "--vcd-window", "1ms:2ms"}, "--vcd-window: needs --vcd as well"},
  };
  const char* raw_phrases[] = {"At Most",           "required but received",
                               "Could not convert", "required N missing",
                               "not expected",      "is not a whole number"};
  for (const auto& c : cases) {
    const Parsed p = parse(c.words);
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    ASSERT_TRUE(std::holds_alternative<int>(p.result)) << shown;
    EXPECT_EQ(std::get<int>(p.result), kExitUsage) << shown;
    EXPECT_NE(p.err.find("velmor-sim: " + std::string(c.message)), std::string::npos)
        << shown << "-> " << p.err;
    // Tried on every row, so an error that has the right wording but carries a parser phrase along
    // with it still fails.
    for (const char* raw : raw_phrases) EXPECT_EQ(p.err.find(raw), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << shown << p.err;  // exactly one line
  }
  // List options take the words after them, and leave the image its place.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"fw.elf", "--reset-at", "10ms", "20ms"},
        std::vector<std::string>{"--reset-at", "10ms", "fw.elf"}}) {
    const Parsed p = parse(words);
    ASSERT_TRUE(std::holds_alternative<Options>(p.result)) << p.err;
    EXPECT_EQ(std::get<Options>(p.result).firmware, "fw.elf");
  }
  // Help still comes whatever else is on the line.
  EXPECT_EQ(std::get<int>(parse({"fw.elf", "--bogus", "--help"}).result), 0);
}

}  // namespace
}  // namespace velmor::cli
