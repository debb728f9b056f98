"""The korlith-scope command: reads report lines from SOURCE until a bound, Ctrl-C or the end of
the source, then prints the figures and writes the CSV capture and the plot it was asked for."""
import argparse
import os
import re
import signal
import sys
import time
from array import array

from . import __version__, report
from .capture import CaptureError, CsvCapture, check_writable
from .live import LiveView
from .parser import LineParser
from .plot_format import PlotError, plot_format
from .sources import EndOfSource, SourceError, open_source
from .stats import RunningStats, figures

PROG = "korlith-scope"

DESCRIPTION = """\
Captures the Korlith converter's report lines ("ADC1 Data: <hex> \\r\\n") from a board's serial
port or from velmor-sim, and prints the noise figures of the codes."""

EPILOG = """\
SOURCE
  /dev/ttyUSB0        a serial port (a USB adapter on the board's UART), 8N1 at --baud
  /dev/pts/N          a pseudo-terminal, e.g. velmor-sim --serial pty
  pty:LINK            the symlink velmor-sim --serial pty:LINK makes (waits up to 5 s for it)
  -                   standard input: velmor-sim fw.elf --fast ... | korlith-scope -
  FILE                a file of captured report lines

  A line that is not exactly a report line (garbled, cut, overlong) is counted in bad-lines and
  skipped; reading goes on after the next line feed.

TIME
  A number with a unit: s, ms, us or min (e.g. 30s, 1.5min). --duration is host time.

FIGURES (stdout, "name: value" or one JSON object with --json; n/a or null when unknown)
  samples, bad-lines, rate-hz, mean-code, mean-volts, rms-noise-lsb, rms-noise-uv,
  peak-to-peak-lsb (max - min), effective-resolution-bits = log2(2^18 / rms-noise-lsb),
  noise-free-resolution-bits = log2(2^18 / (6.6 * rms-noise-lsb)), min-code, max-code,
  drift-lsb-per-min (slope of a straight-line fit), stopped-by.
  RMS noise is the standard deviation of all codes. The bits are capped at 18: a spread below
  one LSB (a constant input) reports 18. Volts: code * VREF / 2^18.
  Sample times, for rate-hz, drift and the plot, are the host's arrival times for a port, a
  pipe or stdin; a FILE carries none, so those figures are n/a unless --rate gives the rate.

EXIT STATUS
  0  the capture ended: its bound, the end of the source (a port that went away is noted on
     stderr), or Ctrl-C, SIGTERM or SIGHUP, the intended ways to end an unbounded capture
  1  a source or file problem: a missing port or file, an unwritable --csv or --plot
  2  a usage error

EXAMPLES
  korlith-scope /dev/ttyUSB0 --duration 1min --csv run.csv --plot run.png
  velmor-sim build/firmware/Korlithtest.elf --fast --lines 2000 -q \\
      --input noise:0x40+const:0x20000 | korlith-scope - --json
  korlith-scope capture.txt --rate 50 --plot capture.svg"""

TIME_UNITS = {"min": 60.0, "s": 1.0, "ms": 1e-3, "us": 1e-6}


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        # One line naming the problem, as for every other error.
        self.exit(2, f"{PROG}: {message} (see --help)\n")


def _time(text):
    match = re.fullmatch(r"(\d+(?:\.\d*)?|\.\d+)(min|s|ms|us)", text)
    if not match or float(match.group(1)) <= 0:
        raise argparse.ArgumentTypeError(
            f"'{text}' is not a time: give a number and a unit, e.g. 30s, 150ms, 2min")
    return float(match.group(1)) * TIME_UNITS[match.group(2)]


def _positive(kind):
    def convert(text):
        try:
            value = kind(text)
        except ValueError:
            value = 0
        if not value > 0:
            raise argparse.ArgumentTypeError(f"'{text}' is not a positive number")
        return value
    return convert


def parse_args(argv):
    parser = _Parser(prog=PROG, description=DESCRIPTION, epilog=EPILOG,
                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source", metavar="SOURCE", help="where the lines come from (see SOURCE)")
    parser.add_argument("--version", action="version", version=f"{PROG} {__version__}")
    parser.add_argument("--baud", type=_positive(int), default=9600, metavar="N",
                        help="serial port speed (default 9600, 8N1)")
    parser.add_argument("--count", type=_positive(int), metavar="N", help="stop after N samples")
    parser.add_argument("--duration", type=_time, metavar="TIME",
                        help="stop after this much host time, e.g. 30s")
    parser.add_argument("--rate", type=_positive(float), metavar="HZ",
                        help="take the samples as evenly spaced at HZ instead of their arrival "
                             "times (for a FILE, which has none); the CSV's times follow")
    parser.add_argument("--vref", type=_positive(float), default=5.0, metavar="VOLTS",
                        help="converter reference voltage (default 5)")
    parser.add_argument("--csv", metavar="FILE",
                        help="write one row a sample (host time, sample, code, volts); "
                             "'-' is stdout, and the figures then go to stderr")
    parser.add_argument("--plot", metavar="FILE",
                        help="write the codes, histogram and spectrum as a .png or .svg")
    parser.add_argument("--json", action="store_true", help="print the figures as one JSON object")
    parser.add_argument("--live", action="store_true",
                        help="show a status line while capturing (only when stdout is a terminal)")
    args = parser.parse_args(argv)
    if args.plot is not None and plot_format(args.plot) is None:
        parser.error(f"--plot: '{args.plot}' must end in .png or .svg")
    return args


class _StopSignals:
    """Ctrl-C, SIGTERM and SIGHUP end the capture at the next chunk, with the figures, instead
    of tearing it down mid-write; a second one stops at once. A signal ignored at start (nohup)
    stays ignored."""

    def __init__(self):
        self.pressed = False
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            if signal.getsignal(number) != signal.SIG_IGN:
                signal.signal(number, self._handle)

    def _handle(self, signum, frame):
        if self.pressed:
            raise KeyboardInterrupt
        self.pressed = True


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        return run(args)
    except (SourceError, CaptureError, PlotError) as error:
        print(f"{PROG}: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    except BrokenPipeError:
        return 1


class Capture:
    """What a run collected: the codes with their times, the bad lines and how it ended."""

    def __init__(self):
        self.codes, self.times = array("l"), array("d")
        self.running = RunningStats()
        self.bad_lines = 0
        self.reasons = {}  # why the bad lines were refused: reason -> count
        self.stopped, self.note, self.failure = None, "", None


def run(args):
    to_stdout = args.csv == "-"
    if args.plot:
        check_writable(args.plot)
    source = open_source(args.source, args.baud)
    csv_out = CsvCapture(args.csv, args.vref) if args.csv else None
    live = None
    if args.live and not to_stdout and sys.stdout.isatty():
        live = LiveView(sys.stdout, args.vref, args.count, args.duration)
    timed = args.rate is not None or source.timed

    got = Capture()
    try:
        read_until_the_end(args, source, csv_out, live, got, timed)
    except CaptureError as error:
        got.stopped, got.failure = "write-error", error
    finally:
        if live:
            live.close()
        source.close()
    if csv_out and got.failure is None:
        try:
            csv_out.close()
        except CaptureError as error:
            got.failure = error
    return finish(args, source, got, timed, sys.stderr if to_stdout else sys.stdout)


def read_until_the_end(args, source, csv_out, live, got, timed):
    """Reads and parses SOURCE into `got` until a bound, the end of the source or Ctrl-C."""
    stop = _StopSignals()
    parser = LineParser(joined_mid_stream=source.joins_mid_stream)
    got.reasons = parser.reasons
    start, start_wall = time.monotonic(), time.time()
    # In whole microseconds, the CSV's resolution: each --rate time is the start plus a whole
    # number of them, so that the spacing is exact however the start's fraction rounds.
    start_us = round(start_wall * 1_000_000)
    while got.stopped is None:
        if stop.pressed:
            got.stopped = "interrupt"
            return
        try:
            results = parser.feed(source.read())
        except EndOfSource as end:
            results = parser.finish()
            got.stopped, got.note = end.reason, end.detail
        arrived, wall = time.monotonic() - start, time.time()
        rows = []
        for code in results:
            if code is None:
                got.bad_lines += 1
                continue
            number = len(got.codes)
            got.codes.append(code)
            got.times.append(number / args.rate if args.rate else arrived)
            got.running.add(code)
            # With --rate the samples are evenly spaced from the start, in the CSV as well.
            if args.rate:
                at = (start_us + round(number * 1_000_000 / args.rate)) / 1_000_000
            else:
                at = wall
            rows.append((at, number, code))
            if args.count and len(got.codes) >= args.count:
                got.stopped = "count"
                break
        if csv_out and rows:
            csv_out.add(rows)
        if got.stopped is None and args.duration and time.monotonic() - start >= args.duration:
            got.stopped = "duration"
        if live:
            live.update(got.running, _rate(got.times) if timed else None,
                        got.codes[-1] if got.codes else None, time.monotonic() - start)


def finish(args, source, got, timed, figures_out):
    """Notes how the source ended, writes the plot and prints the figures; the exit status."""
    codes, times = got.codes, (got.times if timed else None)
    values = figures(codes, times, args.vref)
    values["bad-lines"] = got.bad_lines
    if got.stopped == "port-lost":
        print(f"{PROG}: {source.name}: the port went away ({got.note}) after {len(codes)} "
              "samples; the figures cover what arrived", file=sys.stderr)
    elif got.stopped == "end-of-input" and args.count and len(codes) < args.count:
        print(f"{PROG}: {source.name}: the input ended after {len(codes)} of {args.count} samples",
              file=sys.stderr)
    if got.reasons:
        why = ", ".join(f"{count} {reason}" for reason, count in got.reasons.most_common())
        print(f"{PROG}: {source.name}: {got.bad_lines} bad lines: {why}", file=sys.stderr)
    failure = got.failure
    if args.plot and failure is None:
        try:
            from .plot import too_short_for_a_spectrum, write_plot  # matplotlib loads slowly
            title = f"korlith-scope: {source.name}, {len(codes)} samples"
            write_plot(args.plot, codes, times, values, args.vref, title)
            if short := too_short_for_a_spectrum(len(codes)):
                print(f"{PROG}: {args.plot}: {short}; the rest is drawn", file=sys.stderr)
        except PlotError as error:
            failure = error
    text = report.as_json if args.json else report.as_text
    try:
        figures_out.write(text(values, got.stopped))
        figures_out.flush()
    except BrokenPipeError:
        raise
    except OSError as error:
        # A full disk or a device error: one line, and nothing left for Python to fail on again
        # when it flushes the stream at exit.
        print(f"{PROG}: cannot write the figures: {error.strerror}", file=sys.stderr)
        os.dup2(os.open(os.devnull, os.O_WRONLY), figures_out.fileno())
        return 1
    if failure is not None:
        print(f"{PROG}: {failure}", file=sys.stderr)
        return 1
    return 0


def _rate(times):
    if len(times) < 2 or times[-1] <= times[0]:
        return None
    return (len(times) - 1) / (times[-1] - times[0])
