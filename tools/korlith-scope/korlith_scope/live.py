"""The live status line on a terminal: redrawn in place at most ten times a second, with a
progress bar when the capture has a bound."""
import shutil
import time

from .stats import code_to_volts

REFRESH_SECONDS = 0.1
BAR_WIDTH = 20


class LiveView:
    def __init__(self, out, vref, count=None, duration=None):
        self._out = out
        self._vref = vref
        self._count = count
        self._duration = duration
        self._last_draw = 0.0
        self._drawn = False

    def update(self, running, rate, last_code, elapsed, force=False):
        now = time.monotonic()
        if not force and now - self._last_draw < REFRESH_SECONDS:
            return
        self._last_draw = now
        parts = [f"samples {running.count}"]
        progress = self._progress(running.count, elapsed)
        if progress is not None:  # early in the line, so that a narrow terminal keeps it
            filled = int(progress * BAR_WIDTH)
            parts.append(f"[{'#' * filled}{'.' * (BAR_WIDTH - filled)}] {progress * 100:3.0f}%")
        parts.append(f"rate {rate:.1f} Hz" if rate else "rate -")
        if last_code is not None:
            parts.append(f"last 0x{last_code:05X} {code_to_volts(last_code, self._vref):.6f} V")
            parts.append(f"mean {running.mean:.2f}")
            parts.append(f"rms {running.rms:.2f} LSB")
        width = shutil.get_terminal_size((100, 24)).columns
        line = "  ".join(parts)[:max(1, width - 1)]
        self._out.write("\r" + line + "\x1b[K")
        self._out.flush()
        self._drawn = True

    def close(self):
        """Clears the status line, so that the figures start on a clean line."""
        if self._drawn:
            self._out.write("\r\x1b[K")
            self._out.flush()

    def _progress(self, samples, elapsed):
        shares = []
        if self._count:
            shares.append(samples / self._count)
        if self._duration:
            shares.append(elapsed / self._duration)
        return min(1.0, max(shares)) if shares else None
