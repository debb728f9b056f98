"""The picture of a capture: the codes over time, their histogram with its Gaussian fit and the
figures, and the spectrum. Drawn with matplotlib's Agg backend, so no display is needed."""
import io

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend is chosen first)
import numpy as np  # noqa: E402

from .parser import FULL_SCALE  # noqa: E402
from .plot_format import PlotError, plot_format  # noqa: E402

WIDTH_IN, HEIGHT_IN, DPI = 12, 8, 100
# The histogram has one bar a code up to this span, and at most this many bars above it.
MAX_BARS = 100
# Fewer samples make no spectrum worth a look (and a window of one or two samples is all zero).
MIN_SPECTRUM_SAMPLES = 16
# A full-scale sine swings 2^17 codes either side of mid-scale: its power is 0 dBFS.
FULL_SCALE_POWER = (FULL_SCALE / 2) ** 2 / 2


def welch_dbfs(codes, rate_hz=None, segment=256):
    """Welch's averaged periodogram: Hann-windowed segments overlapping by half, each with its
    mean removed, scaled so that a sine's peak bin reads its power against full scale."""
    x = np.asarray(codes, dtype=np.float64)
    segment = min(segment, len(x))
    step = max(1, segment // 2)
    window = np.hanning(segment) if segment > 1 else np.ones(1)
    starts = range(0, len(x) - segment + 1, step)
    power = np.zeros(segment // 2 + 1)
    for start in starts:
        piece = x[start:start + segment]
        power += np.abs(np.fft.rfft((piece - piece.mean()) * window)) ** 2
    power /= len(starts)
    power *= 2 / window.sum() ** 2  # one-sided, window gain undone
    power[0] /= 2
    if segment % 2 == 0:
        power[-1] /= 2
    freq = np.fft.rfftfreq(segment, d=1.0 / rate_hz if rate_hz else 1.0)
    with np.errstate(divide="ignore"):
        db = 10 * np.log10(power / FULL_SCALE_POWER)
    # The mean is removed, so the 0 Hz bin says nothing; a noiseless input has no floor at all.
    return freq[1:], np.maximum(db[1:], -200.0)


def histogram_edges(low, high):
    """Bar edges at half codes, each bar the same whole number of codes: with bars of unequal
    width some would hold one code more than others and stand out like missing codes."""
    span = high - low + 1
    width = 1 if span <= 2 * MAX_BARS else -(-span // MAX_BARS)
    bars = -(-span // width)
    return low - 0.5 + width * np.arange(bars + 1)


def too_short_for_a_spectrum(count):
    """Why COUNT samples make no spectrum, or None when they make one."""
    if count >= MIN_SPECTRUM_SAMPLES:
        return None
    return f"{count} samples are too few for a spectrum (it needs {MIN_SPECTRUM_SAMPLES})"


def make_figure(codes, times, values, vref, title):
    """The figure (matplotlib Figure) for codes with their times (seconds, or None)."""
    codes = np.asarray(codes, dtype=np.float64)
    fig = plt.figure(figsize=(WIDTH_IN, HEIGHT_IN), dpi=DPI)
    grid = fig.add_gridspec(2, 2, height_ratios=[1, 1.1])
    wave = fig.add_subplot(grid[0, :])
    hist = fig.add_subplot(grid[1, 0])
    spectrum = fig.add_subplot(grid[1, 1])
    fig.suptitle(title)

    if times is not None:
        x = np.asarray(times, dtype=np.float64) - times[0]
        wave.set_xlabel("time (s)")
    else:
        x = np.arange(len(codes))
        wave.set_xlabel("sample")
    wave.plot(x, codes, linewidth=0.6, color="tab:blue")
    wave.set_ylabel("code (LSB)")
    wave.set_title("codes")
    wave.grid(True, alpha=0.3)

    edges = histogram_edges(int(codes.min()), int(codes.max()))
    hist.hist(codes, bins=edges, color="tab:blue", alpha=0.7, label="samples")
    mean, rms = values["mean-code"], values["rms-noise-lsb"]
    if rms > 0:
        grid_x = np.linspace(edges[0], edges[-1], 400)
        width = edges[1] - edges[0]
        gauss = len(codes) * width / (rms * np.sqrt(2 * np.pi)) * np.exp(
            -0.5 * ((grid_x - mean) / rms) ** 2)
        hist.plot(grid_x, gauss, color="tab:red", label="Gaussian fit")
    hist.set_xlabel("code (LSB)")
    hist.set_ylabel("samples")
    hist.set_title("histogram")
    hist.legend(loc="upper right", fontsize=8)
    hist.text(0.02, 0.97, _figure_text(values, vref), transform=hist.transAxes,
              va="top", ha="left", family="monospace", fontsize=8,
              bbox=dict(boxstyle="round", facecolor="white", alpha=0.85))

    rate = values["rate-hz"]
    unit = "Hz" if rate else "cycles/sample"
    short = too_short_for_a_spectrum(len(codes))
    if short:
        spectrum.text(0.5, 0.5, short, transform=spectrum.transAxes, ha="center", va="center")
        spectrum.set_xlabel(f"frequency ({unit})")
    else:
        freq, db = welch_dbfs(codes, rate)
        spectrum.plot(freq, db, linewidth=0.8, color="tab:green")
        spectrum.set_xlabel(f"frequency ({unit}), bins of {freq[0]:.3g} {unit}")
    spectrum.set_ylabel("power (dBFS)")
    spectrum.set_title("spectrum (Welch)")
    spectrum.grid(True, alpha=0.3)
    fig.tight_layout()
    return fig


def _figure_text(values, vref):
    rate = values["rate-hz"]
    return "\n".join([
        f"samples     {values['samples']}",
        f"rate        {rate:.3f} Hz" if rate else "rate        n/a",
        f"mean        {values['mean-code']:.2f} LSB",
        f"            {values['mean-volts']:.7f} V",
        f"rms noise   {values['rms-noise-lsb']:.3f} LSB",
        f"            {values['rms-noise-uv']:.2f} \u00b5V",
        f"p-p         {values['peak-to-peak-lsb']} LSB",
        f"effective   {values['effective-resolution-bits']:.2f} bits",
        f"noise-free  {values['noise-free-resolution-bits']:.2f} bits",
        f"vref        {vref:g} V",
    ])


def write_plot(path, codes, times, values, vref, title):
    """Renders into memory, then writes FILE in one go (a symlink followed, a FIFO written)."""
    if len(codes) == 0:
        raise PlotError(f"{path}: no samples to plot")
    fig = make_figure(codes, times, values, vref, title)
    buffer = io.BytesIO()
    try:
        fig.savefig(buffer, format=plot_format(path))
    finally:
        plt.close(fig)
    try:
        with open(path, "wb") as out:
            out.write(buffer.getvalue())
    except OSError as error:
        raise PlotError(f"{path}: {error.strerror}") from error
