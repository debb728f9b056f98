"""korlith-scope end to end: on velmor-sim's output through a pipe and through its pty, on
broken input, and on the errors a user can make."""
import csv
import io
import json
import os
import pty
import re
import select
import signal
import subprocess
import time

import pytest

from conftest import ROOT, SCOPE, figures_of, scope

NOISE = ["--input", "noise:0x40+const:0x20000", "--seed", "3"]


def check_noise_figures(f):
    assert abs(f["mean-code"] - 0x20000) <= 2
    assert f["rms-noise-lsb"] == pytest.approx(64, rel=0.05)
    assert f["bad-lines"] == 0


def read_csv(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["host_time_s", "sample", "code_lsb", "voltage_v"]
    return rows[1:]


def test_through_a_pipe(sim, tmp_path):
    out = tmp_path / "run.csv"
    producer = subprocess.Popen(sim("--fast", "--lines", "2000", "-q", *NOISE),
                                stdout=subprocess.PIPE)
    result = scope("-", "--json", "--csv", str(out), stdin=producer.stdout)
    producer.wait()
    assert result.returncode == 0, result.stderr
    f = json.loads(result.stdout)
    assert f["samples"] == 2000 and f["stopped-by"] == "end-of-input"
    check_noise_figures(f)
    rows = read_csv(out)
    assert [int(r[1]) for r in rows] == list(range(2000))
    code = int(rows[5][2])
    assert float(rows[5][3]) == pytest.approx(code * 5 / 2**18, abs=1e-8)


def test_through_velmor_sims_pty(sim, tmp_path):
    # velmor-sim names its pty by a link and holds the core until the port is opened, so the
    # capture starts with the very first line, as from a board reset after the tool started.
    link = tmp_path / "board"
    board = subprocess.Popen(sim("--serial", f"pty:{link}", "--serial-wait", "--fast",
                                 "--duration", "600s", "-q", *NOISE), stderr=subprocess.PIPE)
    out = tmp_path / "pty.csv"
    try:
        result = scope(f"pty:{link}", "--count", "2000", "--json", "--csv", str(out))
    finally:
        board.send_signal(signal.SIGINT)
        board.wait(10)
        board.stderr.close()
    assert result.returncode == 0, result.stderr
    f = json.loads(result.stdout)
    assert f["samples"] == 2000 and f["bad-lines"] == 0 and f["stopped-by"] == "count"
    check_noise_figures(f)
    captured = [int(r[2]) for r in read_csv(out)]
    reference = subprocess.run(sim("--fast", "--lines", "2000", "-q", *NOISE),
                               capture_output=True, check=True).stdout
    assert captured == [int(line.split()[2], 16) for line in reference.splitlines()]


def test_a_broken_stream_is_counted_and_the_capture_kept(tmp_path):
    good = b"ADC1 Data: 20000 \r\n"
    stream = (good + b"ADC1 Data: 2\x00\x0000 \r\n" + good + b"ADC1 Da" + b"\r\n" +
              b"#" * 10_000 + b"\n" + good + b"\xff\xfe garbage \r\n" + good + b"ADC1 Data: 200")
    source = tmp_path / "broken.txt"
    source.write_bytes(stream)
    out = tmp_path / "broken.csv"
    result = scope(str(source), "--csv", str(out))
    assert result.returncode == 0, result.stderr
    f = figures_of(result.stdout)
    assert (f["samples"], f["bad-lines"]) == ("4", "5")
    assert f["mean-code"] == "131072.00"
    assert f["rate-hz"] == "n/a"  # a file carries no times
    assert len(read_csv(out)) == 4


def test_a_file_read_in_many_chunks_still_reports_no_rate_or_drift(tmp_path):
    # Over 64 KiB, more than one read: the chunks arrive at different host times, which say
    # nothing of when the lines were captured.
    source = tmp_path / "long.txt"
    source.write_bytes(b"ADC1 Data: 20000 \r\nADC1 Data: 20010 \r\n" * 2500)
    assert source.stat().st_size > 65536
    result = scope(str(source))
    assert result.returncode == 0, result.stderr
    f = figures_of(result.stdout)
    assert f["samples"] == "5000"
    assert (f["rate-hz"], f["drift-lsb-per-min"]) == ("n/a", "n/a")


def test_a_port_that_goes_away_ends_the_source_with_the_figures(sim, tmp_path):
    link = tmp_path / "board"
    board = subprocess.Popen(sim("--serial", f"pty:{link}", "--realtime", "-q", *NOISE))
    out = tmp_path / "lost.csv"
    reader = subprocess.Popen([SCOPE, f"pty:{link}", "--csv", str(out)], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 20
    while (not out.exists() or len(out.read_text().splitlines()) < 6) and \
            time.monotonic() < deadline:
        time.sleep(0.05)
    board.kill()
    board.wait()
    stdout, stderr = reader.communicate(timeout=20)
    assert reader.returncode == 0, stderr
    f = figures_of(stdout)
    assert f["stopped-by"] == "port-lost"
    assert "the port went away" in stderr and str(link) in stderr
    assert int(f["samples"]) >= 5
    assert len(read_csv(out)) == int(f["samples"])


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
def test_a_stop_signal_ends_the_capture_with_the_figures(tmp_path, signal_number):
    fifo = tmp_path / "lines"
    os.mkfifo(fifo)
    reader = subprocess.Popen([SCOPE, str(fifo), "--csv", "-"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    with open(fifo, "wb", buffering=0) as writer:
        writer.write(b"ADC1 Data: 1F000 \r\n" * 2)
        # The header and both rows on its stdout: the samples are in, the writer stays open.
        for _ in range(3):
            reader.stdout.readline()
        reader.send_signal(signal_number)
        stdout, stderr = reader.communicate(timeout=10)
    assert reader.returncode == 0, stderr
    f = figures_of(stderr)
    assert (f["samples"], f["stopped-by"]) == ("2", "interrupt")


def test_ctrl_c_ends_an_unbounded_capture_with_everything_written(tmp_path):
    fifo = tmp_path / "lines"
    os.mkfifo(fifo)
    out = tmp_path / "run.csv"
    reader = subprocess.Popen([SCOPE, str(fifo), "--csv", str(out), "--json"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    with open(fifo, "wb", buffering=0) as writer:
        writer.write(b"ADC1 Data: 1F000 \r\n" * 3)
        while not out.exists() or len(out.read_text().splitlines()) < 4:
            time.sleep(0.02)
        reader.send_signal(signal.SIGINT)  # the writer stays open: only Ctrl-C ends it
        stdout, stderr = reader.communicate(timeout=10)
    assert reader.returncode == 0, stderr
    f = json.loads(stdout)
    assert (f["samples"], f["stopped-by"], f["min-code"]) == (3, "interrupt", 0x1F000)


def test_the_live_view_draws_on_a_terminal_only(sim):
    lines = subprocess.run(sim("--fast", "--lines", "300", "-q", *NOISE),
                           capture_output=True, check=True).stdout
    piped = scope("-", "--live", "--count", "300", input=lines.decode())
    assert piped.stdout.startswith("samples: 300\n") and "\r" not in piped.stdout

    primary, secondary = pty.openpty()
    reader = subprocess.Popen([SCOPE, "-", "--live", "--count", "300"], stdin=subprocess.PIPE,
                              stdout=secondary, stderr=subprocess.PIPE)
    os.close(secondary)
    for start in range(0, len(lines), 190):  # ten lines at a time, slowly enough to be seen
        reader.stdin.write(lines[start:start + 190])
        reader.stdin.flush()
        time.sleep(0.005)
    reader.stdin.close()
    shown = b""
    while True:
        ready, _, _ = select.select([primary], [], [], 10)
        try:
            chunk = os.read(primary, 4096) if ready else b""
        except OSError:
            chunk = b""
        if not chunk:
            break
        shown += chunk
    reader.wait(10)
    os.close(primary)
    assert reader.returncode == 0
    assert b"\rsamples " in shown and b"%  rate" in shown and b"mean " in shown
    assert b"samples: 300" in shown  # the figures after the status line


@pytest.mark.parametrize("args, code, message", [
    (["/nonexistent/tty"], 1, "korlith-scope: /nonexistent/tty: No such file or directory"),
    (["/tmp"], 1, "korlith-scope: /tmp: is a directory"),
    (["-", "--csv", "/nonexistent/run.csv"], 1,
     "korlith-scope: /nonexistent/run.csv: No such file or directory"),
    (["-", "--plot", "/nonexistent/run.png"], 1,
     "korlith-scope: /nonexistent/run.png: No such file or directory"),
    (["-", "--plot", "run.pdf"], 2, "korlith-scope: --plot: 'run.pdf' must end in .png or .svg"),
    # The plot is made after the capture, and an empty one has nothing to plot.
    (["-", "--plot", "{tmp}/empty.png"], 1, "korlith-scope: {tmp}/empty.png: no samples to plot"),
    (["-", "--duration", "5"], 2, "korlith-scope: argument --duration: '5' is not a time"),
    (["-", "--count", "0"], 2, "korlith-scope: argument --count: '0' is not a positive number"),
    (["-", "--bogus"], 2, "korlith-scope: unrecognized arguments: --bogus"),
])
def test_errors_are_one_line_and_exit_non_zero(args, code, message, tmp_path):
    result = scope(*(a.format(tmp=tmp_path) for a in args), input="")
    assert result.returncode == code
    assert result.stderr.startswith(message.format(tmp=tmp_path)), result.stderr
    assert result.stderr.count("\n") == 1, result.stderr


def test_closed_stdin_is_one_line():
    result = subprocess.run([SCOPE, "-", "--json"], stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=60, preexec_fn=lambda: os.close(0))
    assert result.returncode == 1
    assert result.stderr == "korlith-scope: stdin: standard input is closed\n"


def test_the_version_needs_no_source():
    result = scope("--version")
    version = re.search(r"project\(velmor VERSION ([0-9.]+)",
                        open(os.path.join(ROOT, "CMakeLists.txt")).read()).group(1)
    assert (result.returncode, result.stdout) == (0, f"korlith-scope {version}\n")


def test_bad_lines_are_explained(tmp_path):
    source = tmp_path / "unix.txt"
    source.write_bytes(b"ADC1 Data: 20000 \n" * 5 + b"hello\n" + b"ADC1 Data: 2")
    result = scope(str(source))
    assert figures_of(result.stdout)["bad-lines"] == "7"
    assert result.stderr == (
        f"korlith-scope: {source}: 7 bad lines: 5 end in LF alone where a report line ends in "
        "CR LF (line ends converted?), 1 are not a report line, 1 are cut: the input ended "
        "inside them\n")


def test_with_a_rate_the_csv_times_are_evenly_spaced(tmp_path):
    source = tmp_path / "lines.txt"
    source.write_bytes(b"ADC1 Data: 20000 \r\n" * 3)
    out = tmp_path / "run.csv"
    assert scope(str(source), "--rate", "50", "--csv", str(out)).returncode == 0
    times = [float(row[0]) for row in read_csv(out)]
    assert [round(b - a, 6) for a, b in zip(times, times[1:])] == [0.02, 0.02]


def test_a_failed_write_to_the_csv_is_an_error():
    result = scope("-", "--csv", "/dev/full", input="ADC1 Data: 20000 \r\n")
    assert result.returncode == 1
    assert result.stderr == "korlith-scope: /dev/full: No space left on device\n"


def test_figures_that_cannot_be_written_are_one_line_and_an_error(tmp_path):
    source = tmp_path / "lines.txt"
    source.write_bytes(b"ADC1 Data: 20000 \r\n" * 3)
    for figures in ([], ["--json"]):
        with open("/dev/full", "w") as full:
            result = subprocess.run([SCOPE, str(source), *figures], stdout=full,
                                    stderr=subprocess.PIPE, text=True)
        assert result.returncode == 1
        assert result.stderr == "korlith-scope: cannot write the figures: No space left on device\n"


def test_csv_on_stdout_sends_the_figures_to_stderr():
    result = scope("-", "--csv", "-", input="ADC1 Data: 20000 \r\n" * 2)
    assert result.returncode == 0
    assert list(csv.reader(io.StringIO(result.stdout)))[2][1:3] == ["1", "131072"]
    assert figures_of(result.stderr)["samples"] == "2"
