"""What the window tests read from screenshots: pixels of a rectangle, and runs
of ink in them."""

import subprocess

RED = lambda p: p[0] > 140 and p[1] < 110 and p[2] < 110  # the controls' red text
HIGHLIGHT = (10, 36, 106)  # the selection's background


def pixels(path, left, top, width, height):
    """Rows of (r, g, b) tuples of a rectangle of a screenshot."""
    raw = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8",
                          "rgb:-"], capture_output=True, check=True).stdout
    return [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def runs(flags):
    """The number of runs of True in a sequence."""
    return sum(1 for i, flag in enumerate(flags) if flag and (i == 0 or not flags[i - 1]))


def run_spans(flags):
    """(start, end) of each run of True in a sequence."""
    found, start = [], None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            found.append((start, i))
            start = None
    return found
