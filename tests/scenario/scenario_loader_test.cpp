// Scenario files are refused whole when anything in them is wrong, with the line and column of
// the fault; a good file gives its steps in order with their values.
#include "scenario/scenario_loader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "board/analog_source.hpp"

#include "case_name.hpp"

namespace velmor::scenario {
namespace {

// Checks the scenario loader at two levels: parse_scenario on text held in memory, and
// load_scenario_file on files in a scratch folder. Good input must give typed steps, and bad input
// must give one exact message with its position. Most texts are built by this helper, which puts a
// valid head before the steps under test. Checks of set-input sources are passed in as callables,
// which refuse a source by throwing.
std::string header(const std::string& steps) {
  return "name: demo\nversion: 1\nsteps:\n" + steps;
}

TEST(ScenarioLoader, ReadsEveryStepKindWithItsValues) {
  // The raw string leaves "\r\n" as backslash escapes, so it is the YAML reader that has to turn
  // them into control characters, not the C++ compiler.
  const auto result = parse_scenario(header(R"(  - delay: 20ms
  - wait-serial: "ADC1 Data: "
  - wait-serial: {text: "\r\n", timeout: 100ms}
  - expect-serial: " \r\n"
  - write-serial: "hi\r"
  - write-serial: [0x41, 13, 255]
  - serial-break: 5ms
  - set-input: const:0x3FFFF
  - reset
  - reset:
  - wait-pin: {pin: p1_3_cnv, value: 1, timeout: 2ms}
  - expect-pin: {pin: P0.1, value: 0}
  - expect-line: {code: 0x1F3A2}
  - expect-line: {min: 16, max: 0x3FFFF, timeout: 1s}
  - expect-summary: {timing-violations: 0, faults: 0}
)"));
  // The right side of << is evaluated only when the assertion fails, which is when the variant
  // holds a LoadError to get.
  ASSERT_TRUE(std::holds_alternative<Scenario>(result)) << std::get<LoadError>(result).to_string();
  const Scenario& s = std::get<Scenario>(result);
  EXPECT_EQ(s.name, "demo");
  // An ASSERT, since the lines below index up to steps[14] and a shorter list would be read out of
  // bounds.
  ASSERT_EQ(s.steps.size(), 15u);
  EXPECT_EQ(s.steps[0].number, 1);
  EXPECT_EQ(s.steps[0].position.line, 4);
  // The position is that of the step's kind, not of its dash: two spaces, the dash and a space put
  // "delay" at column 5.
  EXPECT_EQ(s.steps[0].position.column, 5);
  EXPECT_EQ(std::get<Delay>(s.steps[0].action).time, milliseconds(20));
  // A wait-serial given as plain text has no place for a timeout, so the default applies; the
  // mapping form in the next step sets its own.
  EXPECT_EQ(std::get<WaitSerial>(s.steps[1].action).timeout, kDefaultWaitTimeout);
  EXPECT_EQ(std::get<WaitSerial>(s.steps[2].action).text, "\r\n");
  EXPECT_EQ(std::get<WaitSerial>(s.steps[2].action).timeout, milliseconds(100));
  // Hexadecimal and decimal items mix in one list, and each becomes one raw byte: 0x41 is 'A', 13
  // is '\r' and 255 is '\xff'.
  EXPECT_EQ(std::get<WriteSerial>(s.steps[5].action).bytes, std::string("A\r\xff", 3));
  // "reset" as a bare word and "reset:" with an empty value must give the same kind of step.
  EXPECT_EQ(s.steps[8].kind, "reset");
  EXPECT_EQ(s.steps[9].kind, "reset");
  const auto& wait_pin = std::get<WaitPin>(s.steps[10].action);
  // A pin may be given by its signal name, here in lower case, or as a port and pin number like
  // P0.1 below; both end as the same PinId.
  EXPECT_EQ(wait_pin.pin.id, (PinId{1, 3}));
  EXPECT_TRUE(wait_pin.value);
  EXPECT_EQ(std::get<ExpectPin>(s.steps[11].action).pin.id, (PinId{0, 1}));
  const auto& exact = std::get<ExpectLine>(s.steps[12].action);
  EXPECT_TRUE(exact.exact);
  // A single code is kept in min with the exact flag set, while a range fills min and max.
  EXPECT_EQ(exact.min, 0x1F3A2u);
  const auto& range = std::get<ExpectLine>(s.steps[13].action);
  EXPECT_EQ(range.min, 16u);
  EXPECT_EQ(range.max, 0x3FFFFu);
  // Only the counters that the step names are stored, so the two listed give a size of 2.
  EXPECT_EQ(std::get<ExpectSummary>(s.steps[14].action).counters.size(), 2u);
}

struct Refused {
  const char* what;
  std::string text;
  std::string error;  // LINE:COLUMN: message
  // googletest finds this by argument-dependent lookup and prints the short name instead of the
  // whole object, whose text can be thousands of characters long.
  friend void PrintTo(const Refused& c, std::ostream* os) { *os << c.what; }
};

class ScenarioRefused : public ::testing::TestWithParam<Refused> {};

// The whole message is compared, so a change of wording, of the list of known names or of a column
// fails the case.
TEST_P(ScenarioRefused, WithTheLineAndColumnOfTheFault) {
  const Refused& c = GetParam();
  // Stands in for the real source parser: it accepts "const:0" alone and refuses by throwing. The
  // loader is expected to put the step's position and "set-input: " before the exception's text.
  const auto checker = [](std::string_view source) {
    if (source != "const:0")
      throw std::invalid_argument("invalid input '" + std::string(source) + "'");
  };
  const auto result = parse_scenario(c.text, checker);
  ASSERT_TRUE(std::holds_alternative<LoadError>(result)) << c.what;
  EXPECT_EQ(std::get<LoadError>(result).to_string(), c.error) << c.what;
}

// Columns count from 1 and point at the faulty token. In the wait-pin case the brace is at column
// 15, "value" at 27 and "timout" at 37, hence 4:37. The NUL is appended as a char because a C
// string literal would end at it; "  - re" fills six columns, so it is at 5:7. Names of the tests
// come from `what` through case_name and must stay distinct, as googletest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioRefused,
    ::testing::Values(
        Refused{"unknown step", header("  - delay: 1ms\n  - wait-for: x\n"),
                "5:5: unknown step 'wait-for' (known: delay, wait-serial, expect-serial, "
                "write-serial, serial-break, set-input, reset, wait-pin, expect-pin, expect-line, "
                "expect-summary)"},
        Refused{"unknown field", header("  - wait-pin: {pin: P1.3, value: 1, timout: 1ms}\n"),
                "4:37: unknown field 'timout' of wait-pin (known: pin, timeout, value)"},
        Refused{"unknown header field", "name: x\nversion: 1\nauthor: me\nsteps:\n  - reset\n",
                "3:1: unknown field 'author' of a scenario (known: name, steps, version)"},
        Refused{"wrong version", "version: 2\nsteps:\n  - reset\n",
                "1:10: version 2 is not known: this velmor-sim reads version 1"},
        Refused{"no version", "name: x\nsteps:\n  - reset\n",
                "1:1: a scenario needs the field 'version'"},
        Refused{"bad time", header("  - delay: 20\n"),
                "4:12: delay: '20' is not a time: give a number and a unit, e.g. 2s, 150ms, 20us"},
        Refused{"bad pin", header("  - expect-pin: {pin: P3.1, value: 1}\n"),
                "4:23: pin: 'P3.1' is not a pin: give P0.0 to P2.7, or one of P1_2_SDI, "
                "P1_3_CNV, P1_4_MISO, P1_5_SCLK, P1_6_MOSI, P1_7_CS, P0_2_TX, P0_1_RX"},
        Refused{"bad level", header("  - expect-pin: {pin: P1.3, value: 2}\n"),
                "4:36: value: '2' is not a pin level: give 0 or 1"},
        Refused{"byte out of range", header("  - write-serial: [1, 256]\n"),
                "4:23: a byte value: '256' is not a whole number from 0 to 255"},
        Refused{"code and range", header("  - expect-line: {code: 1, min: 0}\n"),
                "4:18: expect-line takes code, or min and max, not both"},
        Refused{"max below min", header("  - expect-line: {min: 5, max: 4}\n"),
                "4:32: expect-line: max is below min"},
        Refused{"unknown counter", header("  - expect-summary: {fault: 0}\n"),
                "4:22: unknown field 'fault' of expect-summary (known: bytes-sent, conversions, "
                "faults, framing-errors, lines, resets, timing-violations)"},
        Refused{"a field twice", header("  - wait-serial: {text: a, text: b}\n"),
                "4:28: field 'text' given twice"},
        Refused{"bad input", header("  - set-input: const:9\n"),
                "4:16: set-input: invalid input 'const:9'"},
        Refused{"two kinds in one step", header("  - delay: 1ms\n    reset:\n"),
                "4:5: a step is one kind and its value, e.g. '- delay: 20ms'"},
        Refused{"a step without value", header("  - delay\n"),
                "4:5: step 'delay' needs a value, e.g. '- delay: 20ms'"},
        Refused{"reset with a value", header("  - reset: 5ms\n"), "4:12: reset takes no value"},
        Refused{"no steps", "version: 1\nsteps: []\n", "2:8: steps must be a list of steps"},
        Refused{"empty", "", "1:1: the scenario is empty"},
        Refused{"only a comment", "# nothing yet\n", "1:1: the scenario is empty"},
        Refused{"a second document", "version: 1\nsteps:\n  - reset\n---\nfrobnicate: 1\n",
                "5:1: a second YAML document: a scenario is one document"},
        Refused{"a code above the converter's", header("  - expect-line: {code: 0x40000}\n"),
                "4:25: code: '0x40000' is not a whole number from 0 to 0x3FFFF"},
        Refused{"a maximum above the converter's",
                header("  - expect-line: {min: 0, max: 0x40000}\n"),
                "4:32: max: '0x40000' is not a whole number from 0 to 0x3FFFF"},
        Refused{"a fault expected", header("  - expect-summary: {faults: 1}\n"),
                "4:30: faults: only 0 can be expected: a fault ends the run with exit 3"},
        Refused{"a NUL byte on its own line", header("  - delay: 1ms\n  - re") + '\0' + "set\n",
                "5:7: a NUL byte: a scenario is text"},
        Refused{"deep nesting", "version: 1\nsteps: " + std::string(3000, '[') + "\n",
                "3:1: nested more than 500 levels deep"},
        Refused{"a long value is cut", header("  - delay: " + std::string(5000, '9') + "\n"),
                "4:12: delay: '" + std::string(40, '9') +
                    "...' is not a time: give a number and a unit, e.g. 2s, 150ms, 20us"},
        Refused{"not YAML", "version: 1\nsteps: [\n",
                "3:1: not YAML: end of sequence flow not found"}),
    [](const auto& info) { return test::case_name(info.param.what); });

// Gives each test a folder of its own, made before the body runs and removed with its contents
// afterwards, also when an assertion has failed.
class ScenarioFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in separate
    // processes out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmor-loader-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns the full path for the loader. Binary mode keeps line ends as given, and the temporary
  // stream closes at the end of its statement, so the file is complete before the path is
  // returned. A folder within `name` must already exist.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // When the scenario loaded after all, this records a failure and returns an empty error, so the
  // caller's comparisons still run instead of std::get throwing.
  static FileError error_of(const std::variant<Scenario, FileError>& result) {
    if (const auto* e = std::get_if<FileError>(&result)) return *e;
    ADD_FAILURE() << "loaded";
    return {};
  }
  std::filesystem::path dir_;
};

TEST_F(ScenarioFile, AnErrorNamesTheFileAndSaysWhetherItCouldBeRead) {
  const std::string bad = write("bad.yaml", "version: 1\nsteps:\n  - delay: 5\n");
  // The head's 29 bytes come on top of kMaxScenarioBytes of '#', so the file is just over the
  // limit.
  const std::string big = write("big.yaml", header(std::string(kMaxScenarioBytes, '#')));
  const struct {
    std::string path;
    std::string message;
    // True when the file could not be read at all, false when it was opened but its content or
    // size is refused.
    bool unreadable;
  } cases[] = {
      {"/nonexistent/x.yaml", "/nonexistent/x.yaml: No such file or directory", true},
      {dir_.string(), dir_.string() + ": is a directory", true},
      {bad, bad + ":3:12: delay: '5' is not a time: give a number and a unit, e.g. 2s, 150ms, 20us",
       false},
      {big, big + ": larger than 1048576 bytes (1 MB), the most a scenario may be", false},
      // A device that never ends is read no further than the limit.
      {"/dev/zero", "/dev/zero: larger than 1048576 bytes (1 MB), the most a scenario may be",
       false},
  };
  for (const auto& c : cases) {
    const FileError e = error_of(load_scenario_file(c.path));
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.unreadable, c.unreadable) << c.path;
  }
}

// A set-input's relative csv: file is taken from the scenario's folder; one that cannot be read
// is refused at the step, as a file that could not be read.
TEST_F(ScenarioFile, ARelativeCsvInputIsTakenFromTheScenariosFolder) {
  // The folder comes first because std::ofstream does not create missing directories.
  std::filesystem::create_directory(dir_ / "sub");
  write("sub/input.csv", "0,1.0\n");
  const std::string good = write("sub/good.yaml", header("  - set-input: csv:input.csv+const:0\n"));
  const std::string missing = write("sub/missing.yaml", header("  - set-input: csv:none.csv\n"));
  // The parsed source is thrown away: only an exception tells the loader that the source is
  // refused.
  const auto check = [](std::string_view source) { parse_input_source(source, 5.0, 1); };

  const auto loaded = load_scenario_file(good, check);
  ASSERT_TRUE(std::holds_alternative<Scenario>(loaded)) << error_of(loaded).message;
  // Only the csv term gains the scenario's folder; the "+const:0" after it must come through
  // unchanged.
  EXPECT_EQ(std::get<SetInput>(std::get<Scenario>(loaded).steps[0].action).source,
            "csv:" + (dir_ / "sub" / "input.csv").string() + "+const:0");

  const FileError e = error_of(load_scenario_file(missing, check));
  EXPECT_EQ(e.message, missing + ":4:16: set-input: " + (dir_ / "sub" / "none.csv").string() +
                           ": cannot open: No such file or directory");
  // The scenario itself was readable here, but a missing input file counts as unreadable too, even
  // though the message carries a step's position.
  EXPECT_TRUE(e.unreadable);
}

}  // namespace
}  // namespace velmor::scenario
