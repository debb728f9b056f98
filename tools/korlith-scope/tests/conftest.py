"""Where the tests find korlith-scope, velmor-sim and the firmware image.

Under `make test` CTest passes velmor-sim's and the image's paths from the build; run by hand,
the tests look in the worktree's build/ (run `make` first)."""
import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL_DIR = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(TOOL_DIR))
SCOPE = os.path.join(TOOL_DIR, "korlith-scope")
VELMOR_SIM = os.environ.get("VELMOR_SIM", os.path.join(ROOT, "build", "host", "velmor-sim"))
FIRMWARE = os.environ.get("KORLITH_FIRMWARE",
                          os.path.join(ROOT, "build", "firmware", "Korlithtest.elf"))

sys.path.insert(0, TOOL_DIR)


@pytest.fixture
def sim():
    """velmor-sim on the firmware image: the command line to start it with these options."""
    for path in (VELMOR_SIM, FIRMWARE):
        if not os.path.exists(path):
            pytest.fail(f"{path} is missing: build with `make` first")
    return lambda *options: [VELMOR_SIM, FIRMWARE, *options]


def scope(*args, **kwargs):
    """Runs korlith-scope to its end; stdout and stderr as text."""
    kwargs.setdefault("timeout", 60)
    return subprocess.run([SCOPE, *args], capture_output=True, text=True, **kwargs)


def figures_of(text):
    """The "name: value" lines as a dict of strings."""
    return dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)
