"""What the plot may be written as, kept apart from plot.py so that checking the options does
not load matplotlib."""
import os

FORMATS = {".png": "png", ".svg": "svg"}


class PlotError(Exception):
    """The picture cannot be made or written; the message names the file."""


def plot_format(path):
    """The format of FILE from its extension, or None when it is neither .png nor .svg."""
    return FORMATS.get(os.path.splitext(path)[1].lower())
