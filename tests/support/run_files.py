"""What a run leaves behind, judged as a user's tools would: a GIF every frame
of which decodes, with its trailer; a trace whose every line is whole.

Standard library and PIL only, for Debian's /usr/bin/python3.
"""

import re

from PIL import Image

TRACE_LINE = re.compile(
    r"^\d+\.\d{9} (in [0-9A-F]{4} [0-9A-F]{2}|out [0-9A-F]{4} [0-9A-F]{2}"
    r"|int [0-9A-F]{2}( ax=[0-9A-F]{4} bx=[0-9A-F]{4} cx=[0-9A-F]{4} dx=[0-9A-F]{4} ->)"
    r"( ax=[0-9A-F]{4} bx=[0-9A-F]{4} cx=[0-9A-F]{4} dx=[0-9A-F]{4})|delay \d+|note [^\n]+)$")


def gif_problem(path):
    """None when `path` is a complete GIF of 320 x 200 frames, else what is wrong."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        if not data.endswith(b";"):
            return "no trailer (%d bytes)" % len(data)
        with Image.open(path) as image:
            for index in range(image.n_frames):
                image.seek(index)
                image.load()
                if image.size != (320, 200):
                    return "frame %d is %s" % (index, image.size)
        return None
    except Exception as e:  # what a viewer would choke on
        return "%s: %s" % (type(e).__name__, e)


def gif_durations(path):
    """How long each frame of the GIF at `path` shows, in ms, as a viewer shows it."""
    with Image.open(path) as image:
        durations = []
        for index in range(image.n_frames):
            image.seek(index)
            durations.append(image.info["duration"])
    return durations


def trace_problem(path):
    """None when `path` is a trace of whole lines, at least one, else what is wrong."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError as e:
        return str(e)
    if not text:
        return "empty"
    if not text.endswith("\n"):
        return "cut mid-line: %r" % text[-60:]
    bad = [line for line in text.splitlines() if not TRACE_LINE.match(line)]
    return "lines like %r" % bad[:2] if bad else None


def recolour_picture(source, target):
    """Copies the PCX picture `source` to `target` with one colour changed: the
    palette entry its pixels use most, its red turned a quarter of the way round.
    The program that shows it then differs from its saved run in that colour only."""
    with Image.open(source) as picture:
        counts = picture.getcolors(256)
    most_used = max(counts)[1]
    with open(source, "rb") as f:
        data = bytearray(f.read())
    palette = len(data) - 768  # 256 RGB triples after a 0Ch byte at the end
    assert data[palette - 1] == 0x0C, "a PCX with a 256-colour palette"
    data[palette + 3 * most_used] ^= 0x40
    with open(target, "wb") as f:
        f.write(data)
