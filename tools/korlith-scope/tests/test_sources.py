"""Opening a serial source: nothing a board sends from the moment its port is opened is lost."""
import os
import signal
import subprocess
import time

import serial

from korlith_scope.sources import open_source


def test_velmor_sims_pty_loses_nothing_while_the_port_is_being_opened(sim, tmp_path, monkeypatch):
    # velmor-sim held by --serial-wait starts at the first open of its pty and drops what it
    # sends while no one has the port open, as a board does. Both steps of opening are slowed
    # here, as on a loaded machine, so that velmor-sim sees the first and sends meanwhile.
    link = tmp_path / "board"
    board = subprocess.Popen(sim("--serial", f"pty:{link}", "--serial-wait", "--realtime",
                                 "--lines", "40", "-q"))
    is_terminal, serial_open = os.isatty, serial.Serial.open

    def slow(call):
        def slowed(*args):
            time.sleep(0.3)
            return call(*args)
        return slowed

    monkeypatch.setattr(os, "isatty", slow(is_terminal))
    monkeypatch.setattr(serial.Serial, "open", slow(serial_open))
    try:
        source = open_source(f"pty:{link}", 9600)
        got = b""
        deadline = time.monotonic() + 10
        while got.count(b"\n") < 20 and time.monotonic() < deadline:
            got += source.read()
        source.close()
    finally:
        board.send_signal(signal.SIGINT)
        board.wait(10)
    reference = subprocess.run(sim("--fast", "--lines", "20", "-q"), capture_output=True,
                               check=True).stdout
    assert got.splitlines()[:20] == reference.splitlines()
