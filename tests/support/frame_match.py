"""A screenshot compared with the 320x200 frame the program must show, sampled
at the centre of each emulated pixel of the picture as the window places it
(by default the letterboxed 4:3 picture).

PIL only, for Debian's /usr/bin/python3.
"""

import time

from x_display import screenshot

FRAME_W, FRAME_H = 320, 200


def letterbox(width, height):
    """The largest centred 4:3 rectangle of a width x height window: (x, y, w, h)."""
    if width * 3 > height * 4:
        w = height * 4 // 3
        return (width - w) // 2, 0, w, height
    h = width * 3 // 4
    return 0, (height - h) // 2, width, h


def sample_cells(image, expected, tolerance=4, rect=None):
    """The share of emulated pixels whose cell centre in `image` shows the colour
    `expected` gives them (expected(x, y) -> (r, g, b) in 8-bit), each channel
    within `tolerance`; and the first few misses, for the failure message. The
    picture fills `rect` (x, y, w, h), by default the window's 4:3 letterbox."""
    x0, y0, w, h = rect or letterbox(*image.size)
    pixels = image.load()
    matched = 0
    misses = []
    for fy in range(FRAME_H):
        sy = y0 + int((fy + 0.5) * h / FRAME_H)
        for fx in range(FRAME_W):
            sx = x0 + int((fx + 0.5) * w / FRAME_W)
            want = expected(fx, fy)
            got = pixels[sx, sy]
            if all(abs(a - b) <= tolerance for a, b in zip(got, want)):
                matched += 1
            elif len(misses) < 5:
                misses.append(((fx, fy), want, got))
    return matched / float(FRAME_W * FRAME_H), misses


def integer_rect(width, height):
    """Where `--scaling integer` puts the picture: each emulated row the largest
    whole number of rows, the width 4/3 of the height, centred: (x, y, w, h)."""
    factor = max(1, min(height // FRAME_H, (3 * width + 1) // 800))
    w, h = (800 * factor + 1) // 3, FRAME_H * factor
    return (width - w) // 2, (height - h) // 2, w, h


def picture_box(image):
    """The bounding box (x, y, w, h) of the pixels that are not black."""
    left, top, right, bottom = image.point(lambda v: 255 if v > 2 else 0).getbbox()
    return left, top, right - left, bottom - top


def margin_colours(image):
    """The colours found in the bars left and right (or above and below) of the
    4:3 picture, sampled on a coarse grid; empty when the picture fills the window."""
    x0, y0, w, h = letterbox(*image.size)
    pixels = image.load()
    found = set()
    for y in range(0, image.size[1], 8):
        for x in range(0, image.size[0], 8):
            if not (x0 <= x < x0 + w and y0 <= y < y0 + h):
                found.add(pixels[x, y])
    return found


def wait_for_frame(xvfb, window, expected, timeout=15.0, share=0.995, rect=None):
    """Takes screenshots until one matches `expected` in at least `share` of the
    cells; returns the last (share, misses, image). `rect(width, height)` gives
    where the picture lies in a window of that size (default: the letterbox)."""
    deadline = time.monotonic() + timeout
    while True:
        image = screenshot(xvfb, window)
        got, misses = sample_cells(image, expected, rect=rect(*image.size) if rect else None)
        if got >= share or time.monotonic() > deadline:
            return got, misses, image
        time.sleep(0.1)


def expand_6_to_8(v):
    """A 6-bit DAC channel as the VGA's 8-bit output: bit replication."""
    return (v << 2) | (v >> 4)
