import json
import math

import numpy as np
import pytest

from korlith_scope import report
from korlith_scope.plot import welch_dbfs
from korlith_scope.stats import RunningStats, figures


def test_a_full_scale_ramp():
    codes = np.arange(1 << 18)
    f = figures(codes, None, 5.0)
    assert f["peak-to-peak-lsb"] == (1 << 18) - 1
    # A uniform spread over the range has an RMS of full scale / sqrt(12).
    assert f["rms-noise-lsb"] == pytest.approx((1 << 18) / math.sqrt(12), rel=1e-6)
    assert f["effective-resolution-bits"] == pytest.approx(math.log2(math.sqrt(12)), abs=1e-6)
    assert f["noise-free-resolution-bits"] == 0.0  # 6.6 x RMS is wider than full scale
    assert f["mean-volts"] == pytest.approx(2.5 - 2.5 / (1 << 18))
    assert (f["min-code"], f["max-code"]) == (0, (1 << 18) - 1)


def test_a_small_ramp_in_time_gives_its_drift_and_rate():
    times = np.arange(600) / 10.0  # 10 Hz for a minute
    codes = 0x20000 + np.arange(600) // 20  # 30 LSB over the minute
    f = figures(codes, times, 5.0)
    assert f["rate-hz"] == pytest.approx(10.0)
    assert f["drift-lsb-per-min"] == pytest.approx(30.0, rel=0.02)
    assert f["peak-to-peak-lsb"] == 29


def test_a_constant_reports_the_full_18_bits_and_valid_json():
    f = figures([0x20000] * 100, np.arange(100) * 0.02, 5.0)
    f["bad-lines"] = 0
    assert (f["rms-noise-lsb"], f["peak-to-peak-lsb"]) == (0.0, 0)
    assert (f["noise-free-resolution-bits"], f["effective-resolution-bits"]) == (18.0, 18.0)
    assert f["drift-lsb-per-min"] == pytest.approx(0.0)
    assert json.loads(report.as_json(f, "count"))["effective-resolution-bits"] == 18.0


def test_the_noise_free_resolution_does_not_fall_as_the_capture_grows():
    # The measured peak-to-peak of Gaussian noise widens with the number of samples; the
    # datasheet figure, from 6.6 x RMS, stays put.
    rng = np.random.default_rng(5)
    short, long = (figures(rng.normal(0x20000, 64, n).round(), None, 5.0) for n in (2000, 500_000))
    assert long["peak-to-peak-lsb"] > short["peak-to-peak-lsb"] * 1.2
    assert long["noise-free-resolution-bits"] == pytest.approx(
        short["noise-free-resolution-bits"], abs=0.05)
    assert long["noise-free-resolution-bits"] == pytest.approx(
        math.log2((1 << 18) / (6.6 * 64)), abs=0.05)


def test_no_samples_give_unknown_figures_not_errors():
    f = figures([], None, 5.0)
    f["bad-lines"] = 3
    assert json.loads(report.as_json(f, "end-of-input"))["mean-code"] is None
    assert "mean-code: n/a" in report.as_text(f, "end-of-input")


def test_the_running_figures_match_the_final_ones():
    codes = np.random.default_rng(1).normal(0x20000, 64, 500).round()
    running = RunningStats()
    for code in codes:
        running.add(code)
    f = figures(codes, None, 5.0)
    assert running.mean == pytest.approx(f["mean-code"])
    assert running.rms == pytest.approx(f["rms-noise-lsb"])


def test_a_full_scale_sine_reads_0_dbfs_in_the_spectrum():
    n = np.arange(4096)
    codes = 0x20000 + 0x1FFFF * np.sin(2 * np.pi * 32 / 256 * n)  # on a bin of the segment
    freq, db = welch_dbfs(codes, rate_hz=256.0)
    assert freq[np.argmax(db)] == pytest.approx(32.0)
    assert db.max() == pytest.approx(0.0, abs=0.01)
