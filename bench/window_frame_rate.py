"""Frames per second of wall time that the wave demo draws in a real window,
and what its threads cost, as a user on this machine would see it.

Runs the real demo under a private Xvfb at 960 x 720, 1280 x 960 and
1600 x 1200, vsync off, first still (SPEED 0, waiting for a key: the whole
process's CPU over `--still` seconds), then raises the amplitude to SPEED 20
and reads the wave's phase (one degree a frame) from one column of the window,
straight from the X server, every couple of seconds for `--seconds`; the phase
count over the wall time is the frame rate, and every look must show one whole
frame (the worst match of 200 rows). The machine's thread (named "machine")
and the whole process (all threads) are timed from /proc. Each path runs in
turn: the default (the software scaler on Xvfb's software GL) and the GL
program, forced:

    /usr/bin/python3 bench/window_frame_rate.py build/release/wave_demo/wave_demo
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "window"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import x_display as h  # noqa: E402
from frame_match import letterbox  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
import test_wave_demo as wd  # noqa: E402

CONFIGS = [
    ("default (software path)", []),
    ("--renderer gl (llvmpipe)", ["--renderer", "gl"]),
]
SIZES = [(960, 720), (1280, 960), (1600, 1200)]
SPEED = 20


class Column:
    """One column of a window read with XGetImage: a millisecond, not a screenshot."""

    def __init__(self, display_name):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage = None  # a macro; images are freed with XFree of the struct
        x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(display_name.encode())

    def read(self, window, x, height):
        image = self.x11.XGetImage(self.display, window, x, 0, 1, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        out = []
        for y in range(height):
            p = self.x11.XGetPixel(image, 0, y)
            out.append(((p >> 16) & 255, (p >> 8) & 255, p & 255))
        return out


def thread_cpu_seconds(pid, name):
    """CPU seconds of the thread called `name` (or of the process for None)."""
    tick = os.sysconf("SC_CLK_TCK")
    paths = [os.path.join("/proc", str(pid), "stat")]
    if name is not None:
        task = os.path.join("/proc", str(pid), "task")
        paths = [os.path.join(task, t, "stat") for t in os.listdir(task)
                 if open(os.path.join(task, t, "comm")).read().strip() == name]
    total = 0.0
    for path in paths:
        fields = open(path).read().rsplit(")", 1)[1].split()
        total += (int(fields[11]) + int(fields[12])) / tick
    return total


def measure(demo, picture, args, size, seconds, still_seconds):
    rows, colours = wd.load_picture(picture)
    folder = tempfile.mkdtemp(prefix="frame-rate-")
    shutil.copy(picture, os.path.join(folder, "classifi.pcx"))
    try:
        with h.Xvfb(screen="1920x1440x24") as xvfb:
            argv = [demo, "--no-remember", "--vsync", "off", "--window", "%dx%d" % size] + args
            with PtyProgram(argv, xvfb.env(), folder) as program:
                program.read_until(wd.INSTRUCTIONS)
                program.send(b"x")
                window = h.wait_window(xvfb, wd.TITLE)
                time.sleep(1.0)  # the window up and drawn
                still0 = thread_cpu_seconds(program.proc.pid, None)
                time.sleep(still_seconds)
                still = 100 * (thread_cpu_seconds(program.proc.pid, None) - still0) / still_seconds
                for _ in range(SPEED):
                    h.send_key(xvfb, window, "plus")
                geometry = xvfb.run("xdotool", "getwindowgeometry", "--shell", str(window)).decode()
                size = dict(line.split("=") for line in geometry.split())
                width, height = int(size["WIDTH"]), int(size["HEIGHT"])
                x0, y0, w, hgt = letterbox(width, height)
                column = 100
                sx = x0 + int((column + 0.5) * w / 320)
                reader = Column(xvfb.display)
                expected = {}
                for phase in range(360):
                    col = []
                    for y in range(200):
                        row = wd.source_row(phase, y, SPEED)
                        col.append(colours[rows[row][column] if row is not None else 0])
                    expected[phase] = col

                def phase_now():
                    pixels = reader.read(window, sx, height)
                    at = time.monotonic()
                    shown = [pixels[y0 + int((y + 0.5) * hgt / 200)] for y in range(200)]

                    def score(p):
                        return sum(all(abs(a - b) <= 4 for a, b in zip(s, e))
                                   for s, e in zip(shown, expected[p]))
                    best = max(range(360), key=score)
                    return best, score(best), at

                time.sleep(1.0)  # the + keys taken
                p0, s0, t0 = phase_now()
                cpu_machine0 = thread_cpu_seconds(program.proc.pid, "machine")
                cpu_all0 = thread_cpu_seconds(program.proc.pid, None)
                frames, last, t_last, worst = 0, p0, t0, s0
                while t_last - t0 < seconds:
                    time.sleep(2.0)  # under 360 frames between looks
                    p, s, t = phase_now()
                    frames += (p - last) % 360
                    last, t_last, worst = p, t, min(worst, s)
                cpu_machine = thread_cpu_seconds(program.proc.pid, "machine") - cpu_machine0
                cpu_all = thread_cpu_seconds(program.proc.pid, None) - cpu_all0
                elapsed = t_last - t0
                h.send_last_key(xvfb, window, "Escape")
                program.wait(10)
                return (frames / elapsed, 100 * cpu_machine / elapsed, 100 * cpu_all / elapsed, worst,
                        still, 1e3 * cpu_all / max(frames, 1))
    finally:
        shutil.rmtree(folder, True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("demo")
    parser.add_argument("--picture", default=os.path.join(HERE, "..", "wave_demo", "classifi.pcx"))
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--still", type=float, default=10.0)
    args = parser.parse_args()
    print("%-26s %10s %7s %9s %9s %11s %9s %7s" % ("path", "window", "fps", "machine", "process",
                                                  "CPU/frame", "still", "match"))
    for name, extra in CONFIGS:
        for size in SIZES:
            fps, machine, whole, worst, still, per_frame = measure(
                os.path.abspath(args.demo), os.path.abspath(args.picture), extra, size,
                args.seconds, args.still)
            print("%-26s %10s %7.2f %8.1f%% %8.1f%% %8.2f ms %8.2f%% %3d/200"
                  % (name, "%dx%d" % size, fps, machine, whole, per_frame, still, worst))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
