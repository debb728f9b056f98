"""The CSV capture: one row a sample, flushed as it is written, so a crash loses no sample
already taken. The named file is opened in place: a symlink is followed and a device or a
FIFO written straight, never replaced."""
import os
import sys

from .stats import code_to_volts

HEADER = "host_time_s,sample,code_lsb,voltage_v\n"


class CaptureError(Exception):
    """Writing the capture failed; the message names the file."""


class CsvCapture:
    def __init__(self, path, vref):
        self.path = "stdout" if path == "-" else path
        self._vref = vref
        if path == "-":
            self._file = sys.stdout
        else:
            try:
                self._file = open(path, "w", encoding="ascii", newline="")
            except OSError as error:
                raise CaptureError(f"{path}: {error.strerror}") from error
        self._write(HEADER)

    def add(self, rows):
        """rows: (host time in s since the epoch, sample number, code), written in one go."""
        vref = self._vref
        self._write("".join(f"{t:.6f},{n},{code},{code_to_volts(code, vref):.8f}\n"
                            for t, n, code in rows))

    def close(self):
        if self._file is not sys.stdout:
            try:
                self._file.close()
            except OSError as error:
                raise CaptureError(f"{self.path}: {error.strerror}") from error

    def _write(self, text):
        try:
            self._file.write(text)
            self._file.flush()
        except OSError as error:
            raise CaptureError(f"{self.path}: {error.strerror}") from error


def check_writable(path):
    """Refuses early an output that cannot be written, before a long capture is spent on it."""
    if os.path.exists(path):
        if os.path.isdir(path):
            raise CaptureError(f"{path}: is a directory")
        if not os.access(path, os.W_OK):
            raise CaptureError(f"{path}: Permission denied")
        return
    parent = os.path.dirname(path) or "."
    if not os.path.isdir(parent):
        raise CaptureError(f"{path}: No such file or directory")
    if not os.access(parent, os.W_OK):
        raise CaptureError(f"{path}: Permission denied")
