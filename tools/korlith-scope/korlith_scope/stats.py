"""The converter's figures from a run of codes: noise, resolution, rate and drift."""
import math

import numpy as np

from .parser import FULL_SCALE

RESOLUTION_BITS = 18
# Datasheets take the peak-to-peak noise as 6.6 times the RMS noise: 99.9 % of a Gaussian's
# samples lie within +-3.3 sigma. Unlike a measured peak-to-peak, it does not grow with the
# length of the capture.
PEAK_TO_PEAK_PER_RMS = 6.6


def code_to_volts(code, vref):
    """Straight binary over 0 to VREF: one LSB is VREF / 2^18."""
    return code * vref / FULL_SCALE


def resolution_bits(spread_lsb):
    """log2(2^18 / spread), from 0 to the converter's 18 bits.

    A spread below one LSB (a constant input has none) cannot resolve more than the code width,
    so it reports 18 bits rather than infinity; one wider than full scale (a signal, not noise)
    leaves no bit, rather than a negative number.
    """
    if spread_lsb < 1:
        return float(RESOLUTION_BITS)
    return min(float(RESOLUTION_BITS), max(0.0, math.log2(FULL_SCALE / spread_lsb)))


def figures(codes, times, vref):
    """All figures of a capture as a dict; a figure that cannot be known is None.

    codes: the sample codes; times: the time of each sample in seconds, or None when the
    source gives no time (then rate-hz and drift-lsb-per-min are None).
    """
    codes = np.asarray(codes, dtype=np.float64)
    n = len(codes)
    result = {"samples": n}
    if n == 0:
        for name in ("rate-hz", "mean-code", "mean-volts", "rms-noise-lsb", "rms-noise-uv",
                     "peak-to-peak-lsb", "effective-resolution-bits",
                     "noise-free-resolution-bits", "min-code", "max-code", "drift-lsb-per-min"):
            result[name] = None
        return result
    mean = float(codes.mean())
    rms = float(codes.std())  # about the mean, over every sample
    low, high = int(codes.min()), int(codes.max())
    result.update({
        "rate-hz": None,
        "mean-code": mean,
        "mean-volts": code_to_volts(mean, vref),
        "rms-noise-lsb": rms,
        "rms-noise-uv": code_to_volts(rms, vref) * 1e6,
        "peak-to-peak-lsb": high - low,
        "effective-resolution-bits": resolution_bits(rms),
        "noise-free-resolution-bits": resolution_bits(PEAK_TO_PEAK_PER_RMS * rms),
        "min-code": low,
        "max-code": high,
        "drift-lsb-per-min": None,
    })
    if times is not None and n >= 2:
        t = np.asarray(times, dtype=np.float64)
        span = float(t[-1] - t[0])
        if span > 0:
            result["rate-hz"] = (n - 1) / span
            # Samples that share one arrival time still fit; only a zero span cannot. Fitting
            # about the means keeps a constant's slope exactly 0.
            minutes = (t - t.mean()) / 60.0
            result["drift-lsb-per-min"] = float(
                np.dot(minutes, codes - mean) / np.dot(minutes, minutes))
    return result


class RunningStats:
    """Mean and RMS noise kept up to date sample by sample (Welford), for the live view."""

    def __init__(self):
        self.count = 0
        self.mean = 0.0
        self._m2 = 0.0

    def add(self, value):
        self.count += 1
        delta = value - self.mean
        self.mean += delta / self.count
        self._m2 += delta * (value - self.mean)

    @property
    def rms(self):
        return math.sqrt(self._m2 / self.count) if self.count else 0.0
