"""The figures as "name: value" lines or one JSON object, rounded alike so both read the same."""
import json

# name -> digits after the point (None: an integer, printed with its hex code beside it)
LAYOUT = [
    ("samples", 0), ("bad-lines", 0), ("rate-hz", 3),
    ("mean-code", 2), ("mean-volts", 7),
    ("rms-noise-lsb", 3), ("rms-noise-uv", 2),
    ("peak-to-peak-lsb", 0), ("effective-resolution-bits", 2),
    ("noise-free-resolution-bits", 2),
    ("min-code", None), ("max-code", None),
    ("drift-lsb-per-min", 3),
]


def _rounded(value, digits):
    if value is None:
        return None
    if digits is None or digits == 0:
        return int(value)
    return round(float(value), digits)


def as_text(values, stopped_by):
    lines = []
    for name, digits in LAYOUT:
        value = values[name]
        if value is None:
            text = "n/a"
        elif digits is None:
            text = f"{int(value)} (0x{int(value):05X})"
        elif digits == 0:
            text = str(int(value))
        else:
            text = f"{float(value):.{digits}f}"
        lines.append(f"{name}: {text}")
    lines.append(f"stopped-by: {stopped_by}")
    return "\n".join(lines) + "\n"


def as_json(values, stopped_by):
    obj = {name: _rounded(values[name], digits) for name, digits in LAYOUT}
    obj["stopped-by"] = stopped_by
    return json.dumps(obj, allow_nan=False) + "\n"
