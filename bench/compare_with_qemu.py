#!/usr/bin/python3
"""Speed and memory of velmor-sim, side by side with QEMU's Cortex-M3, in one run.

Usage: compare_with_qemu.py [--pairs N] VELMOR_SIM FIRMWARE_ELF BENCH_PROGRAMS_DIR

- library workload: picolibc's qsort and floating-point snprintf, the same image on velmor-sim
  and on qemu-system-arm -icount shift=6,sleep=off (every instruction counted, as velmor-sim
  does), in instructions per host second. Both must print the same checksum.
- compute loop: an ALU-only loop, measured the same way.
- shipped image: the firmware for 60 s of simulated time, as a factor of real time.
- coverage and profile: the same run with --coverage and with --profile, its host time over
  the plain run's.
- memory: peak resident size of 60 s and 600 s runs of the shipped image, by GNU time.

Each speed is measured at two lengths of its program; the difference of their times is the
program's own cost, free of start-up. The machine is shared, so every figure is the median of
N pairs (velmor-sim, then QEMU, back to back), printed with its spread: lowest to highest.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

COMPUTE_SHORT, COMPUTE_LONG = 10_000_000, 90_000_000  # loop passes, five instructions each
LIBRARY_SHORT, LIBRARY_LONG = 8, 80  # rounds of sorting and formatting
QEMU_ICOUNT = ["-nographic", "-monitor", "none", "-serial", "none", "-semihosting",
               "-icount", "shift=6,sleep=off", "-kernel"]
QEMU_COMPUTE = ["qemu-system-arm", "-M", "lm3s6965evb", "-cpu", "cortex-m3"] + QEMU_ICOUNT
# RAM at 0 and at 0x20000000 holds an image linked for the Velmor's flash and SRAM.
QEMU_LIBRARY = ["qemu-system-arm", "-M", "mps2-an385"] + QEMU_ICOUNT
LONGEST_RUN = 600  # host seconds; a run still going by then has hung
MB = 2**20


@dataclass
class Run:
    """One finished child: its host time and output."""
    seconds: float
    stdout: str
    stderr: str


def run(command, expect=None):
    """Runs a command to its end. `expect` is a text its standard error must hold, to be sure
    the run ended the way it should."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=out, stderr=err)
        watchdog = threading.Timer(LONGEST_RUN, child.kill)
        watchdog.start()
        _, status = os.waitpid(child.pid, 0)
        seconds = time.perf_counter() - start
        watchdog.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
        out.seek(0)
        err.seek(0)
        result = Run(seconds, out.read().decode(errors="replace"),
                     err.read().decode(errors="replace"))
    if child.returncode != 0 or (expect and expect not in result.stderr):
        sys.exit(f"compare_with_qemu: {' '.join(command)} failed: {result.stderr.strip()}")
    return result


def peak_memory(command):
    """The peak resident size of a run, in bytes. GNU time forks the run from its own small
    process: the ru_maxrss of a child forked from this interpreter starts at the interpreter's
    size (about 14 MB), which would hide what the emulator itself takes."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command)
        return int(report.read().split()[-1]) * 1024


def checksum(result, emulator):
    """The checksum a run printed: velmor-sim puts the semihosting console on standard output,
    QEMU on its standard error."""
    found = re.search(r"^checksum ([0-9a-f]{8})$", result.stdout + result.stderr, re.M)
    if not found:
        sys.exit(f"compare_with_qemu: the library workload printed no checksum on {emulator}")
    return found.group(1)


def instructions(result):
    """The instruction count from velmor-sim's summary."""
    return int(re.search(r"^instructions: (\d+)$", result.stderr, re.M).group(1))


class Emulators:
    """The two emulators' commands for a program, run the same way every time."""

    def __init__(self, sim, qemu):
        # The duration only bounds a run that went wrong; it must end by the program's own exit.
        self.ours = [sim, "--semihosting", "--fast", "--serial", "none", "--duration", "40s"]
        self.qemu = qemu

    def lengths(self, prefix, short, long, expect=None):
        return run(prefix + [short], expect), run(prefix + [long], expect)

    def pair(self, short, long):
        """velmor-sim at both lengths, then QEMU at both: (ours, qemu), each (short, long)."""
        ours = self.lengths(self.ours, short, long, expect="stopped-by: exit")
        return ours, self.lengths(self.qemu, short, long)


def rate(runs, count):
    short, long = runs
    return count / (long.seconds - short.seconds)


def library_pairs(emulators, programs, pairs):
    """Rates of the library workload, with its checksums checked on every run."""
    images = [os.path.join(programs, f"library_workload_{n}.elf")
              for n in (LIBRARY_SHORT, LIBRARY_LONG)]
    rates, sums = [], None
    for _ in range(pairs):
        ours, qemu = emulators.pair(*images)
        these = ([checksum(r, "velmor-sim") for r in ours], [checksum(r, "QEMU") for r in qemu])
        if these[0] != these[1] or (sums and these != sums):
            sys.exit(f"compare_with_qemu: the library workload's checksums differ: velmor-sim "
                     f"{' / '.join(these[0])}, QEMU {' / '.join(these[1])}")
        sums = these
        count = instructions(ours[1]) - instructions(ours[0])
        rates.append((rate(ours, count), rate(qemu, count)))
    return rates, sums, count


def compute_pairs(emulators, programs, pairs):
    images = [os.path.join(programs, f"compute_loop_{n}.elf") for n in (COMPUTE_SHORT, COMPUTE_LONG)]
    count = 5 * (COMPUTE_LONG - COMPUTE_SHORT)
    return [tuple(rate(runs, count) for runs in emulators.pair(*images)) for _ in range(pairs)]


SHIPPED = ["--fast", "--serial", "none", "--quiet", "--duration"]
COUNTING_OPTIONS = {"--coverage": "run.info", "--profile": "callgrind.out"}


def shipped_runs(sim, firmware, pairs):
    """(real-time factor of the 60 s run, its peak memory, the 600 s run's peak memory)."""
    shipped = [sim, firmware] + SHIPPED
    runs = []
    for _ in range(pairs):
        short = run(shipped + ["60s"])
        runs.append((60 / short.seconds, peak_memory(shipped + ["60s"]),
                     peak_memory(shipped + ["600s"])))
    return runs


def counting_runs(sim, firmware, pairs):
    """For each of --coverage and --profile, the host-time ratios of the 60 s run with it to
    the same run without, each pair back to back."""
    shipped = [sim, firmware] + SHIPPED + ["60s"]
    ratios = {option: [] for option in COUNTING_OPTIONS}
    with tempfile.TemporaryDirectory() as scratch:
        for _ in range(pairs):
            for option, name in COUNTING_OPTIONS.items():
                plain = run(shipped)
                counted = run(shipped + [option, os.path.join(scratch, name)])
                ratios[option].append((counted.seconds / plain.seconds, counted.seconds))
    return ratios


def spread(values, digits):
    return f"{min(values):.{digits}f}-{max(values):.{digits}f} x"


def status(value, goal, aim):
    return "aim met" if value >= aim else "met" if value >= goal else "not met"


def speed_row(name, rates, goal, aim):
    ratios = [ours / qemu for ours, qemu in rates]
    ratio = statistics.median(ratios)
    return [name, f"{statistics.median(r[0] for r in rates) / 1e6:.1f} M/s",
            f"{statistics.median(r[1] for r in rates) / 1e6:.1f} M/s", f"{ratio:.2f} x",
            spread(ratios, 2), f"at least {goal} x, aim {aim} x", status(ratio, goal, aim)]


def shipped_rows(runs):
    factors = [r[0] for r in runs]
    factor = statistics.median(factors)
    growths = [r[2] / r[1] for r in runs]
    growth = statistics.median(growths)
    rss_60, rss_600 = (statistics.median(r[i] for r in runs) for i in (1, 2))
    flat = rss_600 < 64 * MB and growth <= 1.2
    return [["shipped image, real time", f"{60 / factor:.2f} s host", "", f"{factor:.1f} x",
             spread(factors, 1), "at least 500 x, aim 1000 x", status(factor, 500, 1000)],
            ["peak memory, 60 / 600 s", f"{rss_60 / MB:.1f} / {rss_600 / MB:.1f} MB", "",
             f"{growth:.2f} x", spread(growths, 2), "below 64 MB, 600 s within 1.2 x",
             "met" if flat else "not met"]]


def counting_rows(ratios):
    rows = []
    for option, runs in ratios.items():
        ratio = statistics.median(r[0] for r in runs)
        seconds = statistics.median(r[1] for r in runs)
        rows.append([f"shipped image, {option}", f"{seconds:.2f} s host", "", f"{ratio:.2f} x",
                     spread([r[0] for r in runs], 2), "at most 2 x the plain run",
                     "met" if ratio <= 2 else "not met"])
    return rows


def print_table(rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for row in rows:
        cells = [cell.ljust(w) if i in (0, 5, 6) else cell.rjust(w)
                 for i, (cell, w) in enumerate(zip(row, widths))]
        print("  ".join(cells).rstrip())


def main():
    parser = argparse.ArgumentParser(usage=__doc__.strip().splitlines()[2].split(": ", 1)[1])
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("sim")
    parser.add_argument("firmware")
    parser.add_argument("programs")
    args = parser.parse_args()

    library, sums, library_count = library_pairs(Emulators(args.sim, QEMU_LIBRARY), args.programs,
                                                 args.pairs)
    compute = compute_pairs(Emulators(args.sim, QEMU_COMPUTE), args.programs, args.pairs)
    shipped = shipped_runs(args.sim, args.firmware, args.pairs)
    counting = counting_runs(args.sim, args.firmware, args.pairs)

    print("velmor-sim beside QEMU -icount shift=6,sleep=off, in instructions per host second;")
    print("one instruction = one tick of the 16 MHz core clock; the shipped image runs 60 s "
          "simulated")
    print(f"each figure: the median of {args.pairs} pairs run back to back, spread lowest-highest")
    print(f"library workload: {library_count / 1e6:.1f} M instructions between its two lengths, "
          "checksums short / long:")
    print(f"  velmor-sim {' / '.join(sums[0])}, QEMU {' / '.join(sums[1])}")
    print_table([["", "velmor-sim", "QEMU", "ratio", "spread", "goal", ""],
                 speed_row("library workload", library, 1.0, 2),
                 speed_row("compute loop", compute, 0.5, 1.0)] + shipped_rows(shipped) +
                counting_rows(counting))


if __name__ == "__main__":
    main()
