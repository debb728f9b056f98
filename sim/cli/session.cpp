#include "cli/session.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "board/analog_source.hpp"
#include "board/board.hpp"
#include "board/board_signals.hpp"
#include "cli/console_input.hpp"
#include "cli/exact_check.hpp"
#include "cli/guest_error_log.hpp"
#include "cli/output_file.hpp"
#include "cli/semihosting_setup.hpp"
#include "cli/serial_output.hpp"
#include "cli/serial_port.hpp"
#include "cli/summary.hpp"
#include "cli/trace_writer.hpp"
#include "cli/vcd_writer.hpp"
#include "cli/verdict.hpp"
#include "cli/watchdog_notice.hpp"
#include "profile/callgrind_writer.hpp"
#include "profile/conditional_sites.hpp"
#include "profile/debug_info.hpp"
#include "profile/lcov_writer.hpp"
#include "scenario/quote.hpp"
#include "scenario/run_watch.hpp"
#include "scenario/scenario_loader.hpp"
#include "scenario/scenario_runner.hpp"
#include "scenario/wait_site.hpp"
#ifdef VELMOR_HAVE_GDB
#include "gdb/gdb_server.hpp"
#endif

namespace velmor::cli {
namespace {

using Clock = std::chrono::steady_clock;

// Simulated time between two looks at the outside world (signals, the pty, the wall clock).
constexpr Tick kRealtimeSlice = milliseconds(1);
constexpr Tick kFastSlice = milliseconds(10);
// Falling further behind the wall clock than this (a slow host, a halt in the debugger) moves
// the pacing origin instead of racing to catch up.
constexpr auto kMaxLag = std::chrono::milliseconds(100);

// What the signal handler reaches: it may only set flags and ask the run to stop.
std::atomic<Machine*> g_machine{nullptr};
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_hung_up{false};  // the signal was SIGHUP: our terminal may be gone
#ifdef VELMOR_HAVE_GDB
std::atomic<GdbServer*> g_gdb{nullptr};
#endif

extern "C" void on_stop_signal(int signal_number) {
  if (signal_number == SIGHUP) g_hung_up.store(true);
  g_interrupted.store(true);
  // Before anything else: a second Ctrl-C kills the process without running its destructors.
  StdioSerial::restore_terminal();
  if (Machine* m = g_machine.load()) m->request_stop();
#ifdef VELMOR_HAVE_GDB
  if (GdbServer* g = g_gdb.load()) g->stop();
#endif
}

void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // A second Ctrl-C kills the process the ordinary way, should a run ever fail to stop.
  sa.sa_flags = SA_RESETHAND;
  // SIGHUP: the terminal closed, the run ends as with SIGTERM. A signal ignored at start stays
  // ignored, as nohup and a shell's background jobs expect.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &sa, nullptr);
  }
  // A reader that goes away (`| head`) shows up as EPIPE and ends the run cleanly.
  signal(SIGPIPE, SIG_IGN);
}

// A usage error (exit 2) or another failure (exit 1), reported as one line.
struct Failure {
  int code;
  std::string message;
};

class Session {
 public:
  Session(const Options& options, std::ostream& err)
      : o_(options),
        err_(err),
        verdict_(!options.expect_text.empty(), !options.scenario.empty(),
                 options.timeout_exit_code),
        stdout_is_terminal_(isatty(STDOUT_FILENO) == 1) {}
  ~Session() { g_machine.store(nullptr); }

  int run();

 private:
  void prepare();
  // --coverage and --profile: the line table read, the machine counting.
  void start_counting();
  void write_reports();
  void attach_recorders();
  void attach_serial();
  void attach_checks();
  // How a check or the scenario decided the run, if one did.
  const std::optional<scenario::RunEnd>& checked_end() const { return verdict_.decisive(); }
  void on_check_end(const scenario::RunEnd& end);
  // Ctrl-C, SIGTERM, or the hangup of our terminal.
  bool interrupted() const { return g_interrupted.load() || hung_up_; }
  // What ended the run, as the summary's stopped-by line names it.
  std::string stopped_by() const;
  // The lines that name the checks still waiting when the run ended.
  void report_waiting_checks();
  void run_board();
  void run_debugged();
  // Everything between two slices of simulated time; false when the run is over.
  bool between_slices();
  void flush_output();
  // Notes a failed write to the output `name`: EPIPE ends the run as a closed reader does,
  // anything else is a failure of the run.
  void check_output(int error, const std::string& name);
  // Completes the output files; the failures, one line each.
  std::vector<std::string> finish_outputs();
  // The summary, on a line of its own when it shares a file with the serial output.
  void write_summary();
  void pace();
  void on_tx_byte(std::uint8_t byte);
  SemihostingSettings semihosting_for_run();
  // What the program reads from its console: standard input, after what it wrote is out.
  std::string console_read(std::size_t size);
  // One line on stderr, after the output so far.
  void tell(const std::string& line);
  RunSummary summarize();
  int exit_code() const;

  Machine& machine() { return board_->machine(); }

  const Options& o_;
  std::ostream& err_;
  Verdict verdict_;
  const bool stdout_is_terminal_;
  bool hung_up_ = false;  // our terminal on standard output has gone
  std::unique_ptr<OutputFile> vcd_file_, trace_file_, coverage_file_, profile_file_;
  std::optional<profile::DebugInfo> debug_info_;
  std::unique_ptr<VcdWriter> vcd_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<SerialPort> serial_;
  StdoutSink stdout_;  // the serial output and the semihosting console
  std::size_t next_reset_ = 0;
  unsigned resets_at_load_ = 0;  // the power-on reset of loading is not counted
  std::uint64_t lines_ = 0, bytes_ = 0;
  bool lines_done_ = false, output_closed_ = false, duration_done_ = false;
  std::string write_failure_;  // the first failed write: "cannot write PATH: reason"
  std::optional<Lockup> fault_;
  std::optional<ProgramExit> exit_;  // the program ended through semihosting
  std::unique_ptr<ExactCheck> exact_;
  std::string exact_failure_;  // where --exact found the runs apart
  bool realtime_ = false;
  Clock::time_point host_start_, pace_origin_wall_;
  Tick pace_origin_ticks_ = 0;
  ConsoleInput console_in_{STDIN_FILENO, g_interrupted};
  bool told_stdin_is_uart_ = false;
  // Before the board: it listens to the board's resets while the board lives.
  std::unique_ptr<WatchdogNotice> watchdog_notice_;
  // Last, so it goes first: no pin watcher or observer outlives what it writes to.
  std::unique_ptr<Board> board_;
  // After the board: it leaves the board's listeners and events when it goes.
  std::unique_ptr<scenario::RunWatch> watch_;
  std::optional<scenario::Scenario> scenario_;
  std::unique_ptr<scenario::ScenarioRunner> runner_;
};

void Session::prepare() {
  // Input first: a malformed --input is a usage error and must not cost a firmware load.
  const double vref = o_.vref.value_or(kDefaultVref);
  std::unique_ptr<AnalogSource> input;
  try {
    input = o_.input.empty() ? default_input(vref) : parse_input_source(o_.input, vref, o_.seed);
  } catch (const std::invalid_argument& e) {
    throw Failure{kExitUsage, fmt::format("--input: {}", e.what())};
  } catch (const InputFileError& e) {
    throw Failure{kExitFailure, fmt::format("--input: {}", e.what())};
  }

  if (!o_.scenario.empty()) {
    auto loaded = scenario::load_scenario_file(
        o_.scenario, [&](std::string_view source) { parse_input_source(source, vref, o_.seed); });
    // A file that cannot be read is a failure (1), as for --input; a malformed one a usage
    // error (2).
    if (auto* error = std::get_if<scenario::FileError>(&loaded)) {
      throw Failure{error->unreadable ? kExitFailure : kExitUsage,
                    fmt::format("--scenario: {}", error->message)};
    }
    scenario_ = std::get<scenario::Scenario>(std::move(loaded));
  }

  // A clear reason for the commonest mistakes before the ELF reader sees the file.
  const int fd = ::open(o_.firmware.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure{kExitFailure, fmt::format("{}: {}", o_.firmware, std::strerror(errno))};
  ::close(fd);

  board_ = std::make_unique<Board>();
  // The session's outputs take the bytes as they come; kept as well, a long run's memory would
  // grow by every byte.
  board_->terminal().keep_received(false);
  try {
    board_->load_firmware(o_.firmware);
    resets_at_load_ = machine().reset_count();
  } catch (const std::exception& e) {
    throw Failure{kExitFailure, e.what()};
  }
  if (!o_.coverage.empty() || !o_.profile.empty()) start_counting();
  machine().set_fast_forward(o_.fast_forward);
  watchdog_notice_ =
      std::make_unique<WatchdogNotice>(*board_, [this](const std::string& line) { tell(line); });
  std::optional<SemihostingSettings> semihosting;
  if (o_.semihosting) semihosting = semihosting_for_run();
  board_->converter().set_vref(vref);
  board_->converter().set_input(std::move(input));
  if (o_.exact) {
    exact_ = std::make_unique<ExactCheck>(
        o_.firmware,
        o_.input.empty() ? default_input(vref) : parse_input_source(o_.input, vref, o_.seed), vref,
        semihosting, o_.lines);
  }
  if (semihosting) machine().set_semihosting(std::move(semihosting));
  g_machine.store(&machine());
}

SemihostingSettings Session::semihosting_for_run() {
  SemihostingConsole console{[this](int stream, std::string_view text) {
                               if (stream == 1) {
                                 for (char c : text) stdout_.put(static_cast<std::uint8_t>(c));
                               } else {
                                 flush_output();  // in the order the program wrote them
                                 err_ << text << std::flush;
                               }
                             },
                             [this](std::size_t size) { return console_read(size); }};
  try {
    return semihosting_settings(o_, machine(), std::move(console),
                                [this](const std::string& line) { tell(line); });
  } catch (const std::runtime_error& e) {
    throw Failure{kExitFailure, e.what()};
  }
}

std::string Session::console_read(std::size_t size) {
  if (o_.serial == SerialMode::Stdio) {
    // Standard input is the UART's: the program's console reads the end of its input.
    if (!told_stdin_is_uart_) {
      told_stdin_is_uart_ = true;
      tell(
          "semihosting: standard input is the UART's (--serial stdio): the program's console "
          "reads end of file");
    }
    return {};
  }
  flush_output();  // a prompt shows before the core waits for the answer
  err_.flush();
  std::string typed = console_in_.read(size);
  if (exact_) exact_->console_input(typed);
  return typed;
}

void Session::tell(const std::string& line) {
  flush_output();
  err_ << "velmor-sim: " << line << std::endl;
}

void Session::start_counting() {
  const char* option = o_.coverage.empty() ? "--profile" : "--coverage";
  try {
    debug_info_ = profile::DebugInfo::read(o_.firmware);
  } catch (const profile::DebugInfoError& e) {
    throw Failure{kExitFailure, fmt::format("{}: {}", option, e.what())};
  }
  // A profile without lines still has its functions, from the symbols; coverage has nothing.
  if (!o_.coverage.empty() && !debug_info_->has_lines()) {
    throw Failure{kExitUsage,
                  fmt::format("--coverage: {} has no line information (no .debug_line); build it "
                              "with -g",
                              o_.firmware)};
  }
  machine().record_execution();
}

void Session::write_reports() {
  const std::optional<ExecutionRecord> record = machine().execution_record();
  if (!record) return;
  if (coverage_file_) {
    const auto sites = profile::find_conditional_sites(
        *debug_info_, [this](std::uint32_t address) -> std::optional<std::uint16_t> {
          std::uint16_t halfword = 0;
          if (!machine().read_memory(address, &halfword, 2)) return std::nullopt;
          return halfword;
        });
    profile::write_lcov(coverage_file_->stream(), *record, *debug_info_, machine().symbols(),
                        sites);
  }
  if (profile_file_) {
    profile::write_callgrind(profile_file_->stream(), *record, *debug_info_, machine().symbols(),
                             o_.firmware);
  }
}

void Session::attach_recorders() {
  try {
    if (!o_.vcd.empty()) vcd_file_ = std::make_unique<OutputFile>(o_.vcd);
    if (!o_.trace.empty()) trace_file_ = std::make_unique<OutputFile>(o_.trace);
    if (!o_.coverage.empty()) coverage_file_ = std::make_unique<OutputFile>(o_.coverage);
    if (!o_.profile.empty()) profile_file_ = std::make_unique<OutputFile>(o_.profile);
  } catch (const OutputFile::Interrupted&) {
    return;  // a signal while a FIFO waited for its reader: the run ends before it starts
  } catch (const std::runtime_error& e) {
    throw Failure{kExitFailure, e.what()};
  }
  if (vcd_file_) {
    std::vector<VcdSignal> signals;
    for (const BoardSignal& p : kBoardSignals) {
      signals.push_back({std::string(p.name), board_->pins().level(p.pin)});
    }
    vcd_ = std::make_unique<VcdWriter>(vcd_file_->stream(), std::move(signals),
                                       o_.vcd_window.value_or(TimeWindow{}));
    for (std::size_t i = 0; i < std::size(kBoardSignals); ++i) {
      board_->pins().watch(kBoardSignals[i].pin, [this, i](PinId, bool level, PinTime when) {
        vcd_->change(i, level, when);
      });
    }
  }
  if (o_.log_guest_errors) {
    machine().on_guest_error([this](const GuestError& e) {
      err_ << format_guest_error(e, machine().symbols()) << std::flush;
    });
  }
  if (trace_file_) {
    trace_ = std::make_unique<TraceWriter>(trace_file_->stream(), machine().symbols(),
                                           TraceFilter(o_.trace_filter));
    machine().add_access_observer([this](const BusAccess& a) { trace_->record(a); });
  }
}

void Session::attach_serial() {
  try {
    serial_ = std::make_unique<SerialPort>(o_);
  } catch (const std::runtime_error& e) {
    throw Failure{kExitFailure, e.what()};
  }
  if (const std::string where = serial_->announcement(); !where.empty()) {
    err_ << "velmor-sim: " << where << std::endl;
  }
  board_->terminal().on_byte([this](std::uint8_t byte, Tick) { on_tx_byte(byte); });
}

void Session::attach_checks() {
  const auto report = [this](const scenario::RunEnd& end) { on_check_end(end); };
  const scenario::RunChecks checks{o_.expect_text, o_.fail_text, o_.timeout, o_.stall};
  if (checks.any()) watch_ = std::make_unique<scenario::RunWatch>(*board_, checks, report);
  if (scenario_) {
    const double vref = o_.vref.value_or(kDefaultVref);
    runner_ = std::make_unique<scenario::ScenarioRunner>(
        *board_, std::move(*scenario_),
        [vref, seed = o_.seed](std::string_view source) {
          return parse_input_source(source, vref, seed);
        },
        report);
    runner_->start();
  }
}

void Session::on_check_end(const scenario::RunEnd& end) {
  if (verdict_.report(end)) machine().request_stop();
}

void Session::on_tx_byte(std::uint8_t byte) {
  if (lines_done_) return;  // the run stops at the end of the last line asked for
  ++bytes_;
  if (serial_->on_stdout()) stdout_.put(byte);
  serial_->transmit(byte);
  if (byte == '\n' && ++lines_ == o_.lines) {
    lines_done_ = true;
    machine().request_stop();
  }
}

void Session::check_output(int error, const std::string& name) {
  if (error == 0) return;
  if (error == EPIPE) {
    output_closed_ = true;
  } else if (error == EIO && stdout_is_terminal_ && name == "standard output") {
    hung_up_ = true;  // the terminal closed: the run ends as at its SIGHUP
  } else if (write_failure_.empty()) {
    write_failure_ = fmt::format("cannot write {}: {}", name, std::strerror(error));
  }
}

void Session::flush_output() {
  check_output(stdout_.flush(), "standard output");
  if (vcd_file_) check_output(vcd_file_->error(), vcd_file_->path());
  if (trace_file_) check_output(trace_file_->error(), trace_file_->path());
}

bool Session::between_slices() {
  flush_output();
  serial_->feed(board_->terminal(), machine().now(), kFastSlice);
  while (next_reset_ < o_.reset_at.size() && o_.reset_at[next_reset_] <= machine().now()) {
    board_->reset(ResetCause::External);
    if (exact_) exact_->reset(ResetCause::External);
    ++next_reset_;
  }
  if (o_.duration && machine().now() >= *o_.duration) duration_done_ = true;
  if (realtime_) pace();
  const bool checked = checked_end().has_value();
  return !(lines_done_ || output_closed_ || duration_done_ || checked || !write_failure_.empty() ||
           interrupted());
}

void Session::pace() {
  const auto simulated = std::chrono::nanoseconds(
      static_cast<std::int64_t>(ticks_to_seconds(machine().now() - pace_origin_ticks_) * 1e9));
  const auto due = pace_origin_wall_ + std::chrono::duration_cast<Clock::duration>(simulated);
  const auto now = Clock::now();
  if (now > due + kMaxLag) {
    pace_origin_wall_ = now;
    pace_origin_ticks_ = machine().now();
  } else if (due > now) {
    std::this_thread::sleep_for(due - now);
  }
}

void Session::run_board() {
  while (true) {
    Tick end = machine().now() + (realtime_ ? kRealtimeSlice : kFastSlice);
    if (o_.duration) end = std::min(end, *o_.duration);
    if (next_reset_ < o_.reset_at.size()) end = std::min(end, o_.reset_at[next_reset_]);
    const StopReason why = machine().run_until(end);
    if (exact_) {
      if (auto apart = exact_->follow(machine(), bytes_)) {
        exact_failure_ = *apart;
        flush_output();
        return;
      }
    }
    if (why == StopReason::Exited) {
      exit_ = machine().program_exit();
      flush_output();
      return;
    }
    if (why == StopReason::Locked || machine().lockup()) {
      fault_ = machine().lockup();
      if (!fault_) fault_ = Lockup{"unknown handler", "the core locked up", 0};
      flush_output();  // the bytes sent before the fault still go out
      return;
    }
    if (!between_slices()) return;
  }
}

void Session::run_debugged() {
#ifdef VELMOR_HAVE_GDB
  std::unique_ptr<GdbServer> server;
  try {
    server = std::make_unique<GdbServer>(machine(), *o_.gdb_port);
  } catch (const std::runtime_error& e) {
    throw Failure{kExitFailure, fmt::format("--gdb: {}", e.what())};
  }
  server->set_reset([this] { board_->reset(ResetCause::PowerOn); });
  err_ << fmt::format("velmor-sim: GDB server on 127.0.0.1:{}{}", server->port(),
                      o_.gdb_wait ? fmt::format(", waiting for a debugger (target remote :{})",
                                                server->port())
                                  : "")
       << std::endl;
  g_gdb.store(server.get());
  // The debugger may stop the firmware in its fault handler and look around, so a fault does
  // not end a debugged run; it shows in the summary.
  server->serve(o_.gdb_wait, [this] { return between_slices(); });
  g_gdb.store(nullptr);
  fault_ = machine().lockup();
#else
  throw Failure{kExitFailure, "--gdb: the GDB server is not available in this build"};
#endif
}

RunSummary Session::summarize() {
  RunSummary s;
  s.lines = lines_;
  s.bytes_sent = bytes_;
  s.framing_errors = board_->terminal().framing_errors();
  s.simulated = machine().now();
  s.host_seconds = std::chrono::duration<double>(Clock::now() - host_start_).count();
  s.instructions = machine().instructions();
  s.conversions = board_->converter().reads();
  s.conversions_started = board_->converter().conversions();
  s.timing_violations = board_->converter().timing_violations();
  s.idle = machine().idle_ticks();
  if (const auto extent = stack_extent(machine().symbols())) {
    std::vector<std::uint8_t> stack(extent->top - extent->bottom);
    if (machine().read_memory(extent->bottom, stack.data(), stack.size())) {
      s.stack_high_water = stack_high_water(stack);
    }
  }
  s.resets = machine().reset_count() - resets_at_load_;
  if (fault_) s.fault = fmt::format("{}: {}", fault_->handler, fault_->cause);
  if (exit_ && !exit_->error.empty()) s.fault = exit_->error;
  const auto checked = checked_end();
  if (checked && checked->kind == scenario::EndKind::Stall) {
    s.waiting_in = scenario::describe_wait_site(machine(), watch_->recent_device_reads());
  }
  s.guest_errors = machine().guest_error_count();
  s.stopped_by = stopped_by();
  return s;
}

std::string Session::stopped_by() const {
  if (fault_) return "fault";
  if (exit_) return "exit";
  if (!write_failure_.empty()) return "write-failed";
  if (const auto& end = checked_end()) return scenario::stopped_by_name(end->kind);
  if (lines_done_) return "lines";
  if (duration_done_) return "duration";
  if (output_closed_) return "output-closed";
  if (interrupted()) return "interrupt";
  return "debugger";
}

int Session::exit_code() const {
  if (fault_) return kExitFirmwareFault;
  if (!exact_failure_.empty()) return kExitFailure;
  if (exit_) return exit_->error.empty() ? exit_->status : kExitFirmwareFault;
  if (!write_failure_.empty()) return kExitFailure;
  // Ctrl-C is the way to end a run without an end of its own; any other it cuts short.
  if (!checked_end() && stopped_by() == "interrupt") {
    return o_.bounded() ? kExitInterrupted : kExitOk;
  }
  return verdict_.exit_code();
}

void Session::report_waiting_checks() {
  // A check that failed with a reason of its own has said why the run ended.
  if (fault_ || exit_ || (checked_end() && !checked_end()->message.empty())) return;
  const std::string how = stopped_by();
  if (verdict_.expect_text_waiting() && watch_) {
    err_ << "velmor-sim: " << how << ": still waiting for " << scenario::quoted(watch_->next_expected())
         << '\n';
  }
  if (verdict_.scenario_waiting() && runner_) {
    err_ << "velmor-sim: scenario: " << runner_->current_step() << " had not finished\n";
  }
}

int Session::run() {
  install_signal_handlers();
  try {
    prepare();
    attach_recorders();
    attach_serial();
    attach_checks();
  } catch (const Failure& f) {
    err_ << "velmor-sim: " << f.message << '\n';
    return f.code;
  }
  realtime_ =
      o_.pacing == Pacing::Realtime || (o_.pacing == Pacing::Auto && serial_->paced_by_default());
  serial_->set_wait_for_reader(!realtime_);
  // Held at reset (simulated time stands still) until the port is open; a signal ends the wait.
  const bool go = !interrupted() && (!o_.serial_wait || serial_->wait_for_client(g_interrupted));
  host_start_ = pace_origin_wall_ = Clock::now();
  pace_origin_ticks_ = machine().now();

  try {
    if (go && o_.gdb_port) {
      run_debugged();
    } else if (go) {
      run_board();
    }
  } catch (const Failure& f) {
    serial_->restore_terminal();
    err_ << "velmor-sim: " << f.message << '\n';
    return f.code;
  }
  serial_->restore_terminal();  // the terminal as it was, before the summary goes to it

  flush_output();  // what the last slice decoded, however the run ended
  // The one line naming how the run failed stays with --quiet; only the summary goes.
  if (fault_) err_ << "velmor-sim: fault: " << fault_->handler << ": " << fault_->cause << '\n';
  if (exit_ && !exit_->error.empty()) err_ << "velmor-sim: " << exit_->error << '\n';
  if (!exact_failure_.empty()) err_ << "velmor-sim: " << exact_failure_ << '\n';
  const std::vector<std::string> failures = finish_outputs();
  int code = exit_code();
  if (const auto& end = checked_end(); end && !end->message.empty()) {
    err_ << "velmor-sim: " << scenario::stopped_by_name(end->kind) << ": " << end->message << '\n';
  }
  report_waiting_checks();
  if (!failures.empty() && code != kExitFirmwareFault) code = kExitFailure;
  if (!o_.quiet) write_summary();
  for (const std::string& failure : failures) err_ << "velmor-sim: " << failure << '\n';
  err_.flush();
  // Not even the summary could be written; after a hangup no one is left to read it.
  if (!err_ && code == kExitOk && !hung_up_ && !g_hung_up) code = kExitFailure;
  return code;
}

std::vector<std::string> Session::finish_outputs() {
  if (vcd_) vcd_->finish(machine().now());
  write_reports();
  std::vector<std::string> failures;
  if (!write_failure_.empty()) failures.push_back(write_failure_);
  for (OutputFile* file :
       {vcd_file_.get(), trace_file_.get(), coverage_file_.get(), profile_file_.get()}) {
    if (!file) continue;
    try {
      file->commit();
    } catch (const std::runtime_error& e) {
      // A failure seen during the run is reported once.
      if (failures.empty() || failures.front() != e.what()) failures.emplace_back(e.what());
    }
  }
  return failures;
}

bool same_file(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void Session::write_summary() {
  // Standard output and error in one file or terminal (`> log 2>&1`): after a cut-off line,
  // the summary starts on a line of its own.
  if (stdout_.ends_mid_line() && same_file(STDOUT_FILENO, STDERR_FILENO)) err_ << '\n';
  err_ << format_summary(summarize()) << std::flush;
}

}  // namespace

int run_session(const Options& options, std::ostream& err) {
  Session session(options, err);
  return session.run();
}

}  // namespace velmor::cli
