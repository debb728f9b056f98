import os
import warnings

import matplotlib.image
import numpy as np
import pytest

from korlith_scope.plot import (DPI, HEIGHT_IN, WIDTH_IN, histogram_edges, make_figure,
                                write_plot)
from korlith_scope.plot_format import PlotError
from korlith_scope.stats import figures

CODES = np.random.default_rng(7).normal(0x20000, 64, 2000).round()
TIMES = np.arange(2000) / 50.0


def test_the_figure_has_the_waveform_the_histogram_and_the_spectrum():
    values = figures(CODES, TIMES, 5.0)
    fig = make_figure(CODES, TIMES, values, 5.0, "test")
    labels = [(ax.get_title(), ax.get_xlabel(), ax.get_ylabel()) for ax in fig.axes]
    # 256-sample segments at 50 Hz: bins of 50/256 Hz.
    assert labels == [("codes", "time (s)", "code (LSB)"),
                      ("histogram", "code (LSB)", "samples"),
                      ("spectrum (Welch)", "frequency (Hz), bins of 0.195 Hz", "power (dBFS)")]
    hist = fig.axes[1]
    assert [line.get_label() for line in hist.get_lines()] == ["Gaussian fit"]
    assert f"rms noise   {values['rms-noise-lsb']:.3f} LSB" in hist.texts[0].get_text()
    assert f"{values['rms-noise-uv']:.2f} \u00b5V" in hist.texts[0].get_text()
    # The spectrum runs to half the sample rate.
    assert fig.axes[2].get_lines()[0].get_xdata().max() == pytest.approx(25.0)


def test_without_times_the_axes_count_samples():
    values = figures(CODES, None, 5.0)
    fig = make_figure(CODES, None, values, 5.0, "test")
    assert fig.axes[0].get_xlabel() == "sample"
    assert fig.axes[2].get_xlabel() == "frequency (cycles/sample), bins of 0.00391 cycles/sample"


@pytest.mark.parametrize("low, high", [(0, 0), (100, 300), (0, 1049), (5, 100_004)])
def test_every_histogram_bar_holds_the_same_whole_number_of_codes(low, high):
    edges = histogram_edges(low, high)
    widths = np.diff(edges)
    assert len(set(widths)) == 1 and widths[0] == int(widths[0])
    assert edges[0] == low - 0.5 and edges[-1] >= high + 0.5 > edges[-2]
    assert len(widths) <= 201  # one bar a code up to a span of 200, at most 100 above


def test_a_capture_too_short_for_a_spectrum_says_so_and_draws_the_rest():
    codes = [0x20000, 0x20001]
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # numpy's divide-by-zero warnings included
        fig = make_figure(codes, None, figures(codes, None, 5.0), 5.0, "two")
    assert fig.axes[2].texts[0].get_text() == \
        "2 samples are too few for a spectrum (it needs 16)"
    assert len(fig.axes[0].get_lines()) == 1 and fig.axes[1].patches


def test_the_png_is_written_through_a_symlink_at_its_size(tmp_path):
    target = tmp_path / "target.png"
    target.write_bytes(b"old")
    link = tmp_path / "link.png"
    os.symlink(target, link)
    write_plot(str(link), CODES, TIMES, figures(CODES, TIMES, 5.0), 5.0, "test")
    assert os.path.islink(link)
    height, width, _ = matplotlib.image.imread(str(target)).shape
    assert (width, height) == (WIDTH_IN * DPI, HEIGHT_IN * DPI)


def test_a_constant_input_plots_and_an_svg_is_svg(tmp_path):
    codes = [0x20000] * 50
    out = tmp_path / "flat.svg"
    write_plot(str(out), codes, None, figures(codes, None, 5.0), 5.0, "flat")
    assert b"<svg" in out.read_bytes()[:400]


@pytest.mark.parametrize("codes, path, message", [
    ([], "empty.png", "no samples to plot"),
    ([1, 2, 3], "missing/dir/x.png", "No such file or directory"),
])
def test_a_plot_that_cannot_be_made_is_an_error_naming_the_file(tmp_path, codes, path, message):
    path = str(tmp_path / path)
    with pytest.raises(PlotError, match=message) as error:
        write_plot(path, codes, None, figures(codes, None, 5.0), 5.0, "x")
    assert path in str(error.value)
