// The texts of --help and --version.
#pragma once

namespace velmor::cli {

// VELMOR_VERSION has to be defined before this header is read, and as a quoted string: the
// compiler joins neighbouring literals, so a value of "x" gives the text velmor-sim x, while an
// unquoted x does not compile. The space at the end of the first literal keeps the name and the
// version apart. Every source file that includes the header must see the same value: the constant
// is inline, one object for the whole program, and differing definitions would break the
// one-definition rule without the compiler having to report it.
inline constexpr const char* kVersionText = "velmor-sim " VELMOR_VERSION;

// The literals are joined into one string, so the breaks between source lines do not show in it;
// only the \n after "on" splits it, and the second line starts at SPI0. The string ends without a
// line feed. Its figures are plain text that nothing here ties to the simulation: 16 MHz is the
// 62.5 ns tick that kPicosecondsPerTick holds as 62,500, and at 9600 baud one bit lasts 16,000,000
// / 9600, about 1,667 ticks. A change of clock or line rate needs this text edited by hand, and
// kFooter too, which repeats both figures.
inline constexpr const char* kDescription =
    "Runs a Velmor firmware image on the emulated board (Cortex-M3 at 16 MHz, Korlith converter "
    "on\n"
    "SPI0, UART at 9600 baud) and shows what leaves the UART transmit pin.";

// A raw string keeps quotes, spaces and line breaks as typed, so the columns must be lined up
// here, and the break after the opening parenthesis makes the text start with a line feed. The
// first closing parenthesis directly followed by a double quote ends it, so no entry may contain
// that pair. Braces in the scenario steps and a percent sign under INPUT mean it must be printed
// as data, not used as a format string. In the examples, 0x3FFFF is 262,143, the highest code, and
// sine:2.5v:2v:5hz swings from 0.5 V to 4.5 V every 200 ms, or 3,200,000 ticks.
inline constexpr const char* kFooter = R"(
TIME
  A number with a unit: s, ms, us or ns (e.g. 2s, 150ms, 1.5ms, 20us). All times are simulated
  time, counted in ticks of the 16 MHz oscillator (1 tick = 62.5 ns); each instruction takes one
  tick at the undivided core clock.

PACING
  A run is paced to the wall clock when the UART is a serial line that a program reads as it
  comes: --serial pty, or --serial stdout or stdio with standard output a terminal. Otherwise
  (stdout a file or a pipe, --serial none) it runs as fast as the host can. The --realtime
  and --fast options override this.

SERIAL (--serial)
  stdio takes what comes on standard input to the RX pin at the line's rate; a terminal is raw
  for the run and restored at exit, and Ctrl-C still ends the run (its signal keys stay on, so
  0x03 cannot be typed to the firmware; --serial pty passes every byte). pty:LINK also makes a
  symlink LINK to the pty, removed at exit; a file at LINK that is not a symlink is not replaced.

INPUT (--input SOURCE)
  const:VALUE                 a constant                         const:0x3FFFF  const:1.25v
  ramp:FROM:TO:PERIOD         sawtooth from FROM to TO           ramp:0:0x3FFFF:100ms
  sine:CENTRE:AMPLITUDE:FREQ  sine around CENTRE, peak AMPLITUDE sine:2.5v:2v:5hz
  noise:SIGMA                 Gaussian noise, seeded by --seed   noise:1mv
  csv:FILE                    rows "time,value" in s and V,      csv:input.csv
                              linearly interpolated
  A+B+...                     the sum, clipped to 0..vref        sine:2.5v:2v:5hz+noise:1mv
  VALUE, CENTRE, AMPLITUDE and SIGMA are codes (decimal or 0x hex, 0..0x3FFFF) or voltages (v, mv);
  PERIOD takes s, ms or us, FREQ hz or khz. Default: a 0.5 Hz sine over 90 % of the range.
  The reference voltage is 5 V unless --vref gives another.

SCENARIO (--scenario FILE.yaml)
  name: ..., version: 1, then steps, run in order on simulated time (man velmor-sim: every step):
    delay: 20ms                  wait-serial: TEXT | {text, timeout}   expect-serial: TEXT
    write-serial: TEXT | [0x41, 13]                                    serial-break: 5ms
    set-input: SOURCE            reset                                 expect-pin: {pin, value}
    wait-pin: {pin: P1_3_CNV, value: 1, timeout}    expect-line: {code} | {min, max, timeout}
    expect-summary: {timing-violations: 0, faults: 0}
  A file with an unknown step or field or a bad value, or above 1 MB, is refused before the run
  (exit 2). A scenario that passes exits 0; a failed step exits 6 with one line naming it.
  A relative csv:FILE of set-input is read from the scenario's folder.

SEMIHOSTING (--semihosting)
  bkpt 0xab serves the calls of newlib's rdimon and picolibc's semihost library, as QEMU's
  -semihosting does: the console, files, time, the command line, SYS_HEAPINFO and the exit.
  The console writes to stdout and stderr, and reads stdin a line at a time (unless the UART
  has it: --serial stdio); simulated time stands still while it waits. Host files are off; the
  files under DIR open with --semihosting-root DIR, and names that leave it (.., absolute
  paths, symlinks) are refused with EACCES. Time counts from reset: SYS_TIME from 0 (1970) or
  from --semihosting-epoch, SYS_ELAPSED in 16 MHz ticks. A call not served ends the run (exit 3).

COVERAGE AND PROFILE (--coverage FILE, --profile FILE)
  From the unmodified image and its .debug_line: an lcov tracefile (lines, functions, branches;
  read by lcov and genhtml) and a callgrind profile (Instructions and Ticks with the calls; read
  by callgrind_annotate and KCachegrind). The counts are those of a run with every cycle stepped.

SUMMARY
  At the end of a run, stderr gets "name: value" lines (lines, bytes-sent, simulated-time,
  host-time, real-time-factor, instructions, conversions, timing-violations, cpu-busy,
  stack-high-water, faults, guest-errors, ...); --quiet leaves them out.

EXIT STATUS
  Every check given must pass for 0; the first to fail decides the code; a check still waiting
  at the end gives 42. Without --timeout, --expect-text gives up after 10 s.
  0 the run completed (bounded by --lines or --duration, every --expect-text came, the
    --scenario passed, or ended by Ctrl-C when unbounded)
  1 a file could not be read or written (also standard output: a full disk, a --scenario or
    csv: file), or the firmware could not be loaded; a closed pipe (| head) is a normal end
  2 a usage error: an unknown option or a malformed value
  3 the firmware faulted (one line names its handler and cause, also with --quiet)
  4 --stall: the UART sent nothing for that long (the summary's waiting-in line says where)
  5 a --fail-text was sent
  6 a step of the --scenario failed
  42 --timeout passed first, or the run ended before every --expect-text came or the scenario
    finished
  130 Ctrl-C, SIGTERM or SIGHUP ended a run with an end of its own (--lines, --duration,
    --timeout, --expect-text, --scenario) before it
  With --semihosting, a program that exits ends the run with its own status: exit(n) gives n,
  abort() and a failed assert 134, another reason 1.

EXAMPLES
  velmor-sim build/firmware/Korlithtest.elf --lines 5 --input const:0x3FFFF
  velmor-sim build/firmware/Korlithtest.elf --serial pty        # then: picocom -b 9600 /dev/pts/N
  velmor-sim build/firmware/Korlithtest.elf --duration 100ms --vcd run.vcd --trace run.trace
  velmor-sim build/firmware/Korlithtest.elf --expect-text 'Data: 3FFFF' --timeout 1s --stall 50ms
  velmor-sim build/firmware/Korlithtest.elf --scenario scenarios/input-step.yaml
  velmor-sim build/firmware/Korlithtest.elf --duration 60s --serial none --profile callgrind.out
  velmor-sim build/firmware/Korlithtest.elf --scenario scenarios/input-step.yaml --coverage run.info
  velmor-sim unit_tests.elf --semihosting -q --semihosting-root tests/data
)";

}  // namespace velmor::cli
