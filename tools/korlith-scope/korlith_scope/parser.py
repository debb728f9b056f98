"""Strict parsing of the firmware's report lines, "ADC1 Data: <hex> \\r\\n".

The firmware writes the code with %X: upper-case hexadecimal, no leading zeros, 1 to 5 digits
for an 18-bit code. Anything else on a line (a cut line, noise on the wire, a line from a
reset in the middle of a report) makes the whole line bad; the reader picks up again after the
next line feed, so one bad line never costs more than itself.
"""
import re
from collections import Counter

FULL_SCALE = 1 << 18
LINE = re.compile(rb"ADC1 Data: (0|[1-9A-F][0-9A-F]{0,4}) \r\n")
# The longest good line is 19 bytes; past this a line is overlong and its bytes are not kept.
MAX_LINE = 64


def parse_line(line):
    """The code of one complete line (line feed included), or None when it is not a report."""
    match = LINE.fullmatch(line)
    if match is None:
        return None
    code = int(match.group(1), 16)
    return code if code < FULL_SCALE else None


def bad_line_reason(line):
    """Why a line (line feed included) that is no report was refused, in a few words."""
    if not line.endswith(b"\r\n") and parse_line(line[:-1] + b"\r\n") is not None:
        return "end in LF alone where a report line ends in CR LF (line ends converted?)"
    if b"\0" in line:
        return "hold NUL bytes"
    return "are not a report line"


class LineParser:
    """Splits a byte stream into lines and parses each one.

    feed() returns, in stream order, the code of each good line and None for each bad one.
    joined_mid_stream: the reader opened a port while the board was already sending, so a
    first line that is not a report is the tail of one sent before: it is dropped, not counted.
    `reasons` counts the bad lines by why they were refused.
    """

    def __init__(self, joined_mid_stream=False):
        self._pending = bytearray()
        self._overlong = False
        self._forgive_first = joined_mid_stream
        self.reasons = Counter()

    def feed(self, data):
        results = []
        start = 0
        while True:
            end = data.find(b"\n", start)
            if end < 0:
                self._keep(data[start:])
                return results
            if self._overlong:
                code, reason = None, f"are longer than {MAX_LINE} bytes"
            else:
                self._pending += data[start:end + 1]
                line = bytes(self._pending)
                code = parse_line(line)
                reason = bad_line_reason(line) if code is None else None
            if code is not None or not self._forgive_first:
                results.append(code)
                if reason:
                    self.reasons[reason] += 1
            self._forgive_first = False
            self._pending.clear()
            self._overlong = False
            start = end + 1

    def finish(self):
        """At the end of the stream: a line without its line feed was cut, so it is bad."""
        cut = (self._overlong or len(self._pending) > 0) and not self._forgive_first
        if cut:
            self.reasons["are cut: the input ended inside them"] += 1
        self._pending.clear()
        self._overlong = False
        return [None] if cut else []

    def _keep(self, tail):
        if self._overlong:
            return
        self._pending += tail
        if len(self._pending) > MAX_LINE:
            self._overlong = True
            self._pending.clear()
