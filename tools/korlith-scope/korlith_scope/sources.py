"""Where the report lines come from: a serial port (a USB adapter or a pty), a pipe or stdin,
or a file of captured lines.

Every source is read in chunks with a short time-out, so that the caller can check its bounds
and Ctrl-C even while nothing arrives. read() returns bytes (empty on a time-out) and raises
EndOfSource when the source has ended.
"""
import os
import select
import stat
import time

import serial

POLL_SECONDS = 0.1
CHUNK = 65536


class SourceError(Exception):
    """The source cannot be opened; the message names it."""


class EndOfSource(Exception):
    """The source has ended; `reason` is "end-of-input" or "port-lost", `detail` says why."""

    def __init__(self, reason, detail=""):
        super().__init__(detail)
        self.reason = reason
        self.detail = detail


class StreamSource:
    """A pipe, stdin, a FIFO or a regular file: read until end of file."""

    joins_mid_stream = False

    def __init__(self, fd, name, timed):
        self._fd = fd
        self.name = name
        # A regular file was captured earlier: the time it is read at says nothing of the run.
        self.timed = timed

    def read(self):
        ready, _, _ = select.select([self._fd], [], [], POLL_SECONDS)
        if not ready:
            return b""
        try:
            data = os.read(self._fd, CHUNK)
        except OSError as error:
            raise EndOfSource("port-lost", error.strerror) from error
        if not data:
            raise EndOfSource("end-of-input")
        return data

    def close(self):
        if self._fd != 0:
            os.close(self._fd)


class SerialSource:
    """A serial port through pyserial: a USB adapter, or a pseudo-terminal such as velmor-sim's."""

    timed = True
    # A port is opened while the board is sending: the first bytes may end a line begun before.
    joins_mid_stream = True

    def __init__(self, path, baud):
        self.name = path
        try:
            port = serial.Serial(baudrate=baud, bytesize=serial.EIGHTBITS,
                                 parity=serial.PARITY_NONE, stopbits=serial.STOPBITS_ONE,
                                 timeout=POLL_SECONDS)
            # pyserial empties the input when it opens a port, which races the first bytes of a
            # board (or a velmor-sim held by --serial-wait) that starts sending on the open: keep
            # them. A partial first line is dropped anyway (joins_mid_stream).
            port._reset_input_buffer = lambda: None
            port.port = path
            port.open()
            self._port = port
        except (serial.SerialException, OSError, ValueError) as error:
            raise SourceError(f"{path}: cannot open: {_reason(error)}") from error

    def read(self):
        try:
            return self._port.read(max(1, self._port.in_waiting))
        except (serial.SerialException, OSError) as error:
            # An unplugged adapter, or the program behind a pty has closed it: pyserial says
            # "readiness to read but returned no data" for a hang-up, which means disconnected.
            detail = getattr(error, "strerror", None) or "disconnected"
            raise EndOfSource("port-lost", detail) from error

    def close(self):
        try:
            self._port.close()
        except (serial.SerialException, OSError):
            pass


def _reason(error):
    # pyserial wraps the OS error in a long text of its own; the errno says it in a few words.
    number = getattr(error, "errno", None)
    if isinstance(number, int):
        return os.strerror(number)
    return str(error)


def open_source(given, baud, link_wait=5.0):
    """Opens SOURCE as given on the command line: `-`, `pty:LINK`, a device or a file."""
    if given == "-":
        try:
            os.fstat(0)
        except OSError as error:
            raise SourceError("stdin: standard input is closed") from error
        return StreamSource(0, "stdin", timed=True)
    if given.startswith("pty:"):
        # velmor-sim makes LINK when it starts: allow it a moment when both start together.
        path = given[len("pty:"):]
        deadline = time.monotonic() + link_wait
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
    else:
        path = given
    try:
        mode = os.stat(path).st_mode
    except OSError as error:
        raise SourceError(f"{path}: {error.strerror}") from error
    if stat.S_ISDIR(mode):
        raise SourceError(f"{path}: is a directory")
    if stat.S_ISCHR(mode):
        try:
            probe = os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return SerialSource(path, baud)  # pyserial says why it cannot be opened
        if os.isatty(probe):
            # The probe stays open until pyserial has the port: a pty whose last opener closes
            # discards what was written to it meanwhile, and velmor-sim's --serial-wait starts
            # sending at the first open, the probe's.
            try:
                return SerialSource(path, baud)
            finally:
                os.close(probe)
        os.close(probe)
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOCTTY)
    except OSError as error:
        raise SourceError(f"{path}: {error.strerror}") from error
    return StreamSource(fd, path, timed=not stat.S_ISREG(mode))
