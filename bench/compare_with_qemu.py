#!/usr/bin/python3
"""Speed and memory of velmor-sim, side by side with QEMU's Cortex-M3, in one run.

Usage: compare_with_qemu.py VELMOR_SIM FIRMWARE_ELF BENCH_PROGRAMS_DIR

- compute: the same loop image on velmor-sim and on qemu-system-arm -icount shift=6,sleep=off
  (every instruction counted, as velmor-sim does), in instructions per host second. Each is run
  at two lengths; the difference of their times is the loop's own cost, free of start-up.
- shipped image: the firmware for 60 s of simulated time, as a factor of real time.
- memory: peak resident size of 60 s and 600 s runs of the shipped image.
"""
import os
import subprocess
import sys
import time

SHORT, LONG = 10_000_000, 90_000_000  # loop passes, five instructions each
QEMU = ["qemu-system-arm", "-M", "lm3s6965evb", "-cpu", "cortex-m3", "-nographic",
        "-monitor", "none", "-serial", "none", "-semihosting", "-icount", "shift=6,sleep=off",
        "-kernel"]


def run(command, expect=None):
    """Runs a command to its end; returns (host seconds, peak resident bytes). `expect` is a
    text its standard error must hold, to be sure the run ended the way it should."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        errors = child.stderr.read().decode(errors="replace")
        child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0 or (expect and expect not in errors):
        sys.exit(f"compare_with_qemu: {' '.join(command)} failed: {errors.strip()}")
    return seconds, usage.ru_maxrss * 1024


def loop_rate(prefix, programs, expect=None):
    t_short, _ = run(prefix + [os.path.join(programs, f"compute_loop_{SHORT}.elf")], expect)
    t_long, _ = run(prefix + [os.path.join(programs, f"compute_loop_{LONG}.elf")], expect)
    return 5 * (LONG - SHORT) / (t_long - t_short)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    sim, firmware, programs = sys.argv[1:]
    # The duration only bounds a run that went wrong; it must end by the program's own exit.
    sim_run = [sim, "--semihosting", "--fast", "--serial", "none", "--duration", "40s"]

    ours = loop_rate(sim_run, programs, expect="stopped-by: exit")
    qemu = loop_rate(QEMU, programs)
    print("one instruction = one tick of the 16 MHz core clock on velmor-sim")
    print(f"compute loop, velmor-sim:           {ours / 1e6:8.1f} M instructions/s")
    print(f"compute loop, QEMU -icount shift=6: {qemu / 1e6:8.1f} M instructions/s")
    print(f"compute loop, velmor-sim / QEMU:    {ours / qemu:8.2f} x  (goal 1.0 x)")

    shipped = [sim, firmware, "--fast", "--serial", "none", "--quiet", "--duration"]
    seconds, rss_60 = run(shipped + ["60s"])
    print(f"shipped image, 60 s simulated:      {60 / seconds:8.1f} x real time  (goal 500 x)")
    _, rss_600 = run(shipped + ["600s"])
    print(f"peak memory, 60 s / 600 s run:      {rss_60 / 2**20:6.1f} MB / {rss_600 / 2**20:.1f} MB"
          f"  = {rss_600 / rss_60:.2f} x  (goal below 64 MB, within 1.2 x)")


if __name__ == "__main__":
    main()
