#!/usr/bin/python3
"""Refuses an #include in the emulator that reaches a layer above the including file's own.

Usage: check_layers.py SIM_DIR. Prints one line per offending include and exits 1 if any.
"""
import pathlib
import re
import sys

# Each layer and the layers it may include (itself always allowed).
ALLOWED = {
    "regmap": set(),
    "cpu": set(),
    "core": {"regmap", "cpu"},
    "chip": {"regmap", "cpu", "core"},
    "devices": {"regmap", "cpu", "core", "chip"},
    "board": {"regmap", "cpu", "core", "chip", "devices"},
    "harness": {"regmap", "cpu", "core"},
    "gdb": {"regmap", "cpu", "core"},
    "scenario": {"regmap", "cpu", "core", "chip", "devices", "board"},
    "profile": {"regmap", "cpu", "core"},
    "cli": {"regmap", "cpu", "core", "chip", "devices", "board", "harness", "gdb", "scenario",
            "profile"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def main() -> int:
    sim = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(sim.rglob("*.[ch]pp")):
        layer = path.relative_to(sim).parts[0]
        if layer not in ALLOWED:
            faults.append(f"{path}: folder '{layer}' is not a known layer")
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match[1] != layer and match[1] not in ALLOWED[layer]:
                faults.append(f"{path}:{number}: layer '{layer}' must not include '{match[1]}/'")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
