// The command line of velmor-sim.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/duration.hpp"
#include "core/time.hpp"

namespace velmor::cli {

enum class SerialMode { Stdout, Stdio, Pty, None };
// Auto: real time when the UART is on a serial line for another program (a pty) or on a terminal
// (stdout or stdio with standard output a terminal); as fast as the host can otherwise.
enum class Pacing { Auto, Realtime, Fast };

struct Options {
  std::string firmware;
  std::optional<std::uint64_t> lines;
  std::optional<Tick> duration;
  std::string input;  // empty: the board's default input
  std::uint64_t seed = 1;
  std::optional<double> vref;
  SerialMode serial = SerialMode::Stdout;
  std::string serial_link;   // --serial pty:LINK: a symlink to the pty for the run
  bool serial_wait = false;  // hold the core at reset until a program opens the pty
  Pacing pacing = Pacing::Auto;
  std::string vcd;
  std::optional<TimeWindow> vcd_window;
  std::string trace;
  std::vector<std::string> trace_filter;
  std::string coverage;  // FILE: an lcov tracefile of the run
  std::string profile;   // FILE: a callgrind profile of the run
  std::vector<Tick> reset_at;  // sorted
  std::optional<std::uint16_t> gdb_port;
  bool gdb_wait = false;
  bool log_guest_errors = false;  // --log guest-errors
  bool quiet = false;
  // Checks that end the run on what the firmware sends, and a scenario.
  std::vector<std::string> expect_text, fail_text;  // in the order given
  std::optional<Tick> timeout;
  int timeout_exit_code = 42;
  std::optional<Tick> stall;
  bool semihosting = false;             // bkpt 0xab serves semihosting calls
  std::string semihosting_root;         // host files open under this directory only; empty: none
  std::string semihosting_cmdline;      // SYS_GET_CMDLINE: the words after the image's name
  std::uint32_t semihosting_epoch = 0;  // SYS_TIME at reset, in seconds since 1970
  bool fast_forward = true;             // skip the rounds of idle wait loops
  bool exact = false;                   // check the run against one without fast-forward
  std::string scenario;  // FILE.yaml: steps that drive the board and check what it does

  // The run has an end of its own; Ctrl-C then cuts it short. --expect-text gives up after
  // 10 s without --timeout, and a scenario's waits after theirs.
  bool bounded() const {
    return lines || duration || timeout || !expect_text.empty() || !scenario.empty();
  }
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFirmwareFault = 3;
inline constexpr int kExitStall = 4;           // --stall: the UART went quiet
inline constexpr int kExitFailText = 5;        // a --fail-text appeared
inline constexpr int kExitScenarioFailed = 6;  // a step of --scenario failed
inline constexpr int kExitTimeout = 42;        // --timeout passed first (--timeout-exit-code)
inline constexpr int kExitInterrupted = 130;   // a signal ended a bounded run before its end

// The options, or the exit code when nothing is left to run: --help and --version print to
// `out` (0), a usage error prints one line "velmor-sim: ..." to `err` (2).
std::variant<Options, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                              std::ostream& err);

}  // namespace velmor::cli
