"""The wave demo as its tests see it: the program and its picture (WAVE_DEMO,
WAVE_PICTURE), what it prints and its window's title, and the picture as the
screen shows it.

PIL only, for Debian's /usr/bin/python3.
"""

import os
import re

from PIL import Image

from frame_match import FRAME_H, FRAME_W, expand_6_to_8

DEMO = os.path.abspath(os.environ.get("WAVE_DEMO", "wave_demo"))
PICTURE = os.environ.get("WAVE_PICTURE", "classifi.pcx")
# The window's title as it reads, and as a pattern for xdotool's search.
TITLE_TEXT = "Wave demo - + and - change the amplitude - Esc leaves"
TITLE = re.escape(TITLE_TEXT)
BANNER = b"Zephalux Effect - Coded by KORVID (Velindro)"
INSTRUCTIONS = b"PREMERE (+) o (-) per incrementare o decrementare la velocita."


def load_picture(path=PICTURE):
    """Rows of palette indexes and the 8-bit colours the screen shows for them."""
    with Image.open(path) as image:
        assert image.size == (FRAME_W, FRAME_H) and image.mode == "P", (image.size, image.mode)
        indexes = list(image.getdata())
        rgb = image.getpalette()[:768]
    # The registers take each channel / 4; the DAC shows 6 bits as 8.
    colours = [tuple(expand_6_to_8(rgb[3 * i + c] >> 2) for c in range(3)) for i in range(256)]
    return [indexes[y * FRAME_W:(y + 1) * FRAME_W] for y in range(FRAME_H)], colours


def still_frame(path=PICTURE):
    """The demo's first frame (SPEED 0) as RGB rows: the picture itself, rows 0
    and 199 in colour 0."""
    rows, colours = load_picture(path)
    frame = [[colours[i] for i in row] for row in rows]
    frame[0] = frame[FRAME_H - 1] = [colours[0]] * FRAME_W
    return frame
