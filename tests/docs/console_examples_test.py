#!/usr/bin/python3
"""Runs the console examples of the documentation and compares their output with what it shows.

How to write an example that this test checks:

- Markdown (README.md): a ```console block. Each line that starts with "$ " is a command (a
  command ending in "\\" goes on over the next line); the lines up to the next command are its
  expected output, standard output and standard error together as a terminal shows them.
- Man page (docs/*.1): a .nf/.fi block whose first line starts with "$ ", with the same layout;
  roff escapes such as \\- are undone first. Other .nf blocks are left alone.
- A block that cannot run in a test, because it waits for a person or runs until Ctrl-C
  (picocom, gtkwave, a server), has the line  <!-- not checked: REASON -->  (Markdown) or
  .\\" not checked: REASON  (roff) right before it. Everything that ends by itself is checked.
  Blocks of other types (```text, ```sh, indented text) are not run.
- In expected output a line "..." stands for any number of lines, none included.
- Host figures are masked on both sides (see MASKS); trailing blanks and the firmware's \\r are
  ignored. Exit codes are not compared: the output shows what went wrong.
- The checkout's own path, by which the image's debug information names its sources (in
  profiles and tracefiles), is shown as /src/velmor.

How the commands run: each block gets a fresh scratch directory with links to every top-level
entry of the checkout, and build/host and build/firmware linking to the trees under test (the
other build trees too, but no other output of an earlier build), so the documented paths work
from there and files the commands write (run.vcd, ...) stay there.
Each command runs in its own /bin/sh (files persist within a block, shell variables do not),
with standard input from /dev/null, LC_ALL=C.UTF-8 and JOBS=2 (for make). The README's commands find velmor-sim
where a checkout has it, build/host/velmor-sim: it is not on PATH, as after `make run`. The man
page describes the installed program, so for its examples the build's velmor-sim is on PATH.

Usage: console_examples_test.py SOURCE_DIR HOST_BUILD_DIR FIRMWARE_BUILD_DIR DOC...
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

# Figures that depend on the host or the moment, masked in expected and actual output alike.
MASKS = [
    (re.compile(r"^host-time: [0-9.]+ s$"), "host-time: <host> s"),
    (re.compile(r"^real-time-factor: [0-9.]+$"), "real-time-factor: <host>"),
    (re.compile(r"/dev/pts/[0-9]+"), "/dev/pts/<N>"),
]
COMMAND_TIMEOUT_S = 120
CHECKOUT_SHOWN = "/src/velmor"


@dataclass
class Command:
    text: str
    expected: list = field(default_factory=list)


@dataclass
class Block:
    where: str  # file:line of the block's first line
    commands: list
    installed: bool = False  # velmor-sim on PATH, as `make install` puts it


def parse_commands(lines, where):
    commands = []
    continued = False
    for line in lines:
        if continued:
            commands[-1].text += "\n" + line
        elif line.startswith("$ "):
            commands.append(Command(line[2:]))
        elif commands:
            commands[-1].expected.append(line)
        else:
            raise ValueError(f"{where}: a console block must start with a '$ ' command")
        continued = line.endswith("\\")
    return Block(where, commands)


def markdown_blocks(path):
    """The ```console blocks of a Markdown file, without those marked as not checked."""
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```console":
            start = i
            end = lines.index("```", start + 1) if "```" in lines[start + 1:] else len(lines)
            previous = next((l for l in reversed(lines[:start]) if l.strip()), "")
            if not previous.startswith("<!-- not checked:"):
                blocks.append(parse_commands(lines[start + 1:end], f"{path}:{start + 1}"))
            i = end
        i += 1
    return blocks


def unroff(line):
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")


def manpage_blocks(path):
    """The .nf/.fi blocks of a man page that start with a '$ ' command."""
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    for start, line in enumerate(lines):
        if line.strip() != ".nf":
            continue
        end = lines.index(".fi", start)
        body = [unroff(l) for l in lines[start + 1:end] if not l.startswith(".")]
        if body and body[0].startswith("$ ") and not lines[start - 1].startswith('.\\" not checked:'):
            block = parse_commands(body, f"{path}:{start + 1}")
            block.installed = True
            blocks.append(block)
    return blocks


def masked(lines):
    out = []
    for line in lines:
        line = line.rstrip()
        for pattern, replacement in MASKS:
            line = pattern.sub(replacement, line)
        out.append(line)
    while out and out[-1] == "":
        out.pop()
    return out


def matches(expected, actual):
    """True when actual is expected with each '...' line standing for any number of lines."""
    parts, part = [], []
    for line in expected:
        if line == "...":
            parts.append(part)
            part = []
        else:
            part.append(line)
    parts.append(part)
    if len(parts) == 1:
        return expected == actual
    head, *middle, tail = parts
    if actual[:len(head)] != head or len(actual) < len(head) + len(tail):
        return False
    if tail and actual[len(actual) - len(tail):] != tail:
        return False
    pos, stop = len(head), len(actual) - len(tail)
    for part in middle:  # the leftmost place of each part leaves the most room for the rest
        while pos + len(part) <= stop and actual[pos:pos + len(part)] != part:
            pos += 1
        if pos + len(part) > stop:
            return False
        pos += len(part)
    return True


def scratch_directory(source_dir, host_dir, firmware_dir):
    scratch = tempfile.mkdtemp(prefix="velmor-docs-")
    for name in os.listdir(source_dir):
        if name != "build":
            os.symlink(os.path.join(source_dir, name), os.path.join(scratch, name))
    build = os.path.join(scratch, "build")
    os.mkdir(build)
    # The other build trees beside the firmware's (targets, ...), then the two under test. What
    # else is there (build/coverage, ...) is output, which the examples write afresh.
    build_root = os.path.dirname(os.path.abspath(firmware_dir))
    for name in os.listdir(build_root):
        if os.path.exists(os.path.join(build_root, name, "build.ninja")):
            os.symlink(os.path.join(build_root, name), os.path.join(build, name))
    for name, target in (("host", host_dir), ("firmware", firmware_dir)):
        link = os.path.join(build, name)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.abspath(target), link)
    return scratch


SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def run(command, cwd, path):
    env = {
        "PATH": path,
        "HOME": os.environ.get("HOME", cwd),
        "LC_ALL": "C.UTF-8",
        "TERM": "dumb",
        # A documented `make ...` runs beside the other tests: two jobs, not one a core.
        "JOBS": "2",
    }
    try:
        done = subprocess.run(["/bin/sh", "-c", command], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=COMMAND_TIMEOUT_S)
        return done.stdout.decode("utf-8", "replace").split("\n")
    except subprocess.TimeoutExpired:
        return [f"<no end after {COMMAND_TIMEOUT_S} s>"]


def check_block(block, source_dir, host_dir, firmware_dir):
    """Returns the report of every command whose output differs (empty when all agree)."""
    scratch = scratch_directory(source_dir, host_dir, firmware_dir)
    path = (os.path.abspath(host_dir) + ":" if block.installed else "") + SYSTEM_PATH
    failures = []
    try:
        for command in block.commands:
            expected = masked(command.expected)
            actual = masked(run(command.text, scratch, path))
            if not matches(expected, actual):
                diff = difflib.unified_diff(expected, actual, "documented", "actual", lineterm="")
                failures.append(f"{block.where}: $ {command.text}\n" + "\n".join(diff))
    finally:
        shutil.rmtree(scratch)
    return failures


def main():
    source_dir, host_dir, firmware_dir, *docs = sys.argv[1:]
    for checkout in {os.path.realpath(source_dir), os.path.abspath(source_dir)}:
        MASKS.append((re.compile(re.escape(checkout) + r"(?=/)"), CHECKOUT_SHOWN))
    blocks = []
    for doc in docs:
        path = os.path.join(source_dir, doc)
        try:
            blocks += manpage_blocks(path) if re.search(r"\.[1-9]$", doc) else markdown_blocks(path)
        except (OSError, ValueError) as e:
            print(f"FAIL {e}")
            return 1
    passed = failed = 0
    for block in blocks:
        failures = check_block(block, source_dir, host_dir, firmware_dir)
        for failure in failures:
            print(f"FAIL {failure}\n")
        failed += bool(failures)
        passed += not failures
    print(f"{passed} passed, {failed} failed (console blocks of {', '.join(docs)})")
    return 0 if passed and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
