"""How the window draws, checked as a user sees it: the wave demo's still
picture in a real window under Xvfb, on both paths (the software scaler into
the window's surface, which Xvfb's software GL makes the default, and the GL
program, forced) and in each scaling, every window pixel compared with the
frame the same program draws on the headless machine (from its recording).

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \\
        /usr/bin/python3 test_window_paths.py
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from wave_demo_program import DEMO, INSTRUCTIONS, PICTURE, TITLE  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from frame_match import FRAME_W, FRAME_H, integer_rect, letterbox  # noqa: E402

from PIL import Image  # noqa: E402

W, H = FRAME_W, FRAME_H


class RootWatcher:
    """Every top-level window created and mapped on the server while it watches."""

    CREATE, DESTROY, MAP = 16, 17, 19
    SUBSTRUCTURE_NOTIFY = 1 << 19

    def __init__(self, display_name):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(display_name.encode())
        x11.XSelectInput(self.display, x11.XDefaultRootWindow(self.display),
                         self.SUBSTRUCTURE_NOTIFY)
        x11.XSync(self.display, 0)
        self.created, self.mapped = [], []

    def drain(self):
        self.x11.XSync(self.display, 0)
        event = (ctypes.c_long * 24)()
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, event)
            kind = event[0] & 0xFFFFFFFF
            window = event[5]  # after type, serial, send_event, display, parent/event
            if kind == self.CREATE and not (event[8] >> 32 if sys.byteorder == "big" else event[8]) & 1:
                self.created.append(window)
            elif kind == self.MAP:
                self.mapped.append(window)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def headless_frame(folder):
    """The still picture (SPEED 0) as the headless machine draws it: RGB rows."""
    gif = os.path.join(folder, "headless.gif")
    done = subprocess.run([DEMO, "--headless", "--keys", "wait 5; key x; wait 40", "--frames", "60",
                           "--record", gif], cwd=folder, capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    with Image.open(gif) as image:
        image.seek(image.n_frames - 1)
        rgb = image.convert("RGB")
    os.unlink(gif)
    assert rgb.size == (W, H)
    pixels = rgb.load()
    return [[pixels[x, y] for x in range(W)] for y in range(H)]


def axis(i, n, d, sharp):
    """Output pixel i of d over n source pixels: the source pixels it shows and
    the share of the second. Nearest: the one under its centre. Sharp (sharp
    bilinear): the frame blown up by the whole factor k at or above d / n,
    nearest, then sampled bilinearly at the pixel's centre, so only a pixel
    whose centre lies within half a k-fold pixel of an edge blends."""
    centre = ((2 * i + 1) * n) // (2 * d)
    if not sharp or d < n:
        return centre, centre, 0.0
    k = -(-d // n)
    blown = (i + 0.5) * n / d * k - 0.5
    left, right = int(blown // 1) // k, min(int(blown // 1 + 1) // k, n - 1)
    if left == right or blown < 0:
        return centre, centre, 0.0
    return left, right, blown - blown // 1


def picture_faults(image, frame, rect, sharp):
    """Window pixels that are not what the scaling must show (each channel
    within 2 of the blend, rounded twice), with the first few."""
    x0, y0, w, hgt = rect
    pixels = image.load()
    faults, first = 0, []
    columns = [axis(x, W, w, sharp) for x in range(w)]
    for y in range(image.size[1]):
        inside_y = y0 <= y < y0 + hgt
        ry = axis(y - y0, H, hgt, sharp) if inside_y else None
        for x in range(image.size[0]):
            got = pixels[x, y]
            if ry is None or not x0 <= x < x0 + w:
                ok = got == (0, 0, 0)
            else:
                a, b, tx = columns[x - x0]
                c, d, ty = ry
                if tx == 0 and ty == 0:
                    ok = got == frame[c][a]  # inside a source pixel: exactly it
                else:
                    want = [(1 - ty) * ((1 - tx) * frame[c][a][k] + tx * frame[c][b][k]) +
                            ty * ((1 - tx) * frame[d][a][k] + tx * frame[d][b][k]) for k in range(3)]
                    ok = all(abs(got[k] - want[k]) <= 2 for k in range(3))
            if not ok:
                faults += 1
                if len(first) < 5:
                    first.append(((x, y), got))
    return faults, first


class WindowPaths(unittest.TestCase):
    def setUp(self):
        self.xvfb = h.Xvfb(screen="1920x1440x24").__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.folder = tempfile.mkdtemp(prefix="window-paths-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))

    def start(self, *args):
        program = PtyProgram([DEMO, "--no-remember", *args], self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS)
        program.send(b"x")
        return program, h.wait_window(self.xvfb, TITLE)

    def end(self, program, window):
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(program.wait(10), 0, program.stderr())

    def settled(self, window, check, timeout=15.0):
        """Screenshots until `check(image)` finds no fault; the last (faults, first, image)."""
        deadline = time.monotonic() + timeout
        while True:
            image = h.screenshot(self.xvfb, window)
            faults, first = check(image)
            if faults == 0 or time.monotonic() > deadline:
                return faults, first, image
            time.sleep(0.2)

    def test_the_window_is_made_once_and_shown_once(self):
        watcher = RootWatcher(self.xvfb.display)
        self.addCleanup(watcher.close)
        program, window = self.start("--verbose")
        time.sleep(0.5)
        watcher.drain()
        self.end(program, window)
        # (SDL's GL set-up may make and drop a window of its own that is never shown.)
        self.assertEqual(watcher.created.count(window), 1, "one window, never made again")
        self.assertEqual(watcher.mapped, [window], "one window shown, once, when ready: no flash")
        # Xvfb's GL renders in software: the default is the window's own surface,
        # chosen without loading a driver where the machine has no GPU device.
        lines = [l for l in program.stderr().splitlines() if l.startswith("wave_demo: window: ")]
        self.assertEqual(len(lines), 1, program.stderr())
        self.assertIn("software scaler", lines[0])
        gpu = os.path.isdir("/dev/dri") and any(
            n.startswith(("renderD", "card")) for n in os.listdir("/dev/dri"))
        self.assertIn("llvmpipe" if gpu or os.path.exists("/dev/nvidiactl") else "no GPU", lines[0])

    def test_told_to_render_in_software_no_gl_driver_is_loaded(self):
        """LIBGL_ALWAYS_SOFTWARE: the window's own scaler, chosen before any GL
        library is in the process."""
        program = PtyProgram([DEMO, "--verbose"], self.xvfb.env(LIBGL_ALWAYS_SOFTWARE="1"),
                             self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS)
        program.send(b"x")
        window = h.wait_window(self.xvfb, TITLE)
        with open("/proc/%d/maps" % program.proc.pid) as f:
            maps = f.read()
        self.end(program, window)
        self.assertIn("LIBGL_ALWAYS_SOFTWARE", program.stderr())
        for library in ("libGLX", "libLLVM", "swrast_dri", "libgallium"):
            self.assertNotIn(library, maps, "a GL driver was loaded")

    def test_the_settings_file_chooses_the_path_and_keeps_its_choice(self):
        env = self.xvfb.env()
        settings = os.path.join(env["XDG_CONFIG_HOME"], "wave-engine", "window.ini")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w") as f:
            f.write("[window]\nrenderer = gl\n")
        for args, path in (((), "GL program"), (("--renderer", "software"), "software scaler")):
            with self.subTest(args=args):
                program = PtyProgram([DEMO, "--verbose", *args], env, self.folder)
                self.addCleanup(program.close)
                program.read_until(INSTRUCTIONS)
                program.send(b"x")
                window = h.wait_window(self.xvfb, TITLE)
                self.end(program, window)
                self.assertIn(path, program.stderr())
                with open(settings) as f:
                    self.assertIn("renderer = gl\n", f.read(), "the user's choice outlives the run")

    @unittest.skipIf(os.environ.get("WAVE_SANITIZED") == "1", "AddressSanitizer's shadow memory is beyond any limit")
    def test_under_a_limited_address_space_the_window_draws_without_gl(self):
        """GL's drivers crash under `ulimit -v` rather than fail: the window is
        drawn by our own scaler there, and says so in one line."""
        frame = headless_frame(self.folder)
        size = (960, 720)
        for megabytes in (450, 1000, 2000):
            with self.subTest(megabytes=megabytes):
                limited = ["prlimit", "--as=%d" % (megabytes << 20), DEMO]
                program = PtyProgram([*limited, "--no-remember", "--window", "%dx%d" % size],
                                       self.xvfb.env(), self.folder)
                self.addCleanup(program.close)
                program.read_until(INSTRUCTIONS)
                program.send(b"x")
                window = h.wait_window(self.xvfb, TITLE)
                faults, first, _ = self.settled(
                    window, lambda im: picture_faults(im, frame, letterbox(*size), True))
                self.assertEqual(faults, 0, "%s: first (pixel, colour): %s" % (program.stderr(), first))
                self.end(program, window)
                self.assertEqual(program.stderr().splitlines(),
                                 ["wave_demo: window: frames drawn by the software scaler into the "
                                  "window's surface (the address space is limited to %d MB by "
                                  "ulimit -v, less than the 4096 MB GL's drivers may take)" % megabytes])
                # GL asked for where it cannot live: refused with the way out, not a crash.
                gl = PtyProgram([*limited, "--no-remember", "--renderer", "gl", "--video", "window"],
                                  self.xvfb.env(), self.folder)
                self.addCleanup(gl.close)
                gl.read_until(INSTRUCTIONS)
                gl.send(b"x")  # the window opens with the graphics mode
                self.assertEqual(gl.wait(10), 3, gl.stderr())
                self.assertIn("cannot draw the window with GL: the address space is limited", gl.stderr())
                self.assertIn("--renderer software draws without GL", gl.stderr())

    def test_each_path_and_scaling_shows_the_headless_frame(self):
        frame = headless_frame(self.folder)
        size = (1000, 750)  # 3.125 x 3.75 a pixel: sharp blends an edge pixel on both axes
        for renderer in ("software", "gl"):
            for scaling in ("sharp", "nearest", "integer"):
                with self.subTest(renderer=renderer, scaling=scaling):
                    program, window = self.start("--renderer", renderer, "--scaling", scaling,
                                                 "--window", "%dx%d" % size, "--verbose")
                    rect = integer_rect(*size) if scaling == "integer" else letterbox(*size)
                    # Integer: rows whole multiples (never blended), columns as sharp.
                    faults, first, image = self.settled(
                        window, lambda im: picture_faults(im, frame, rect, scaling != "nearest"))
                    if faults:
                        image.save(os.path.join(tempfile.gettempdir(),
                                                "window-%s-%s.png" % (renderer, scaling)))
                    self.assertEqual(image.size, size)
                    self.assertEqual(faults, 0, "%s: first (pixel, colour): %s" % (program.stderr(), first))
                    self.assertIn("GL program" if renderer == "gl" else "software scaler",
                                  program.stderr())
                    self.end(program, window)

    def test_the_crt_look_darkens_between_rows_and_the_screenshot_shows_it(self):
        frame = headless_frame(self.folder)
        for renderer in ("software", "gl"):
            with self.subTest(renderer=renderer):
                program, window = self.start("--renderer", renderer, "--look", "crt",
                                             "--window", "1600x1200")

                def scan_line_faults(image):
                    # Each pixel shows 5 x 6; the rows of an emulated row are darker
                    # toward its edges, brightest in its middle.
                    pixels = image.load()
                    faults, first = 0, []
                    for y in range(0, 1200):
                        d = (2 * (y % 6) + 1) / 6.0 - 1.0
                        level = round(256 * (1 - 0.4 * d * d))
                        for x in range(2, 1600, 5):
                            plain = frame[y // 6][x // 5]
                            want = [(c * level + 128) >> 8 for c in plain]
                            got = pixels[x, y]
                            if renderer == "gl":  # the shadow mask: two phosphors of three dimmed
                                want = [round(v * 0.85) if k != x % 3 else v
                                        for k, v in enumerate(want)]
                            if any(abs(a - b) > 1 for a, b in zip(got, want)):
                                faults += 1
                                if len(first) < 5:
                                    first.append(((x, y), got, want))
                    return faults, first

                faults, first, image = self.settled(window, scan_line_faults)
                self.assertEqual(faults, 0, first)
                h.send_key(self.xvfb, window, "F12")
                wide = os.path.join(self.folder, "screenshot-0001-4x3.png")
                deadline = time.monotonic() + 10
                while not os.path.exists(wide) and time.monotonic() < deadline:
                    time.sleep(0.1)
                time.sleep(0.3)
                copy = Image.open(wide).convert("RGB")
                self.assertEqual(copy.size, image.size)
                a, b = copy.load(), image.load()
                differ = sum(any(abs(p - q) > 1 for p, q in zip(a[x, y], b[x, y]))
                             for y in range(0, 1200, 3) for x in range(0, 1600, 3))
                self.assertEqual(differ, 0, "the 4:3 screenshot shows what the window shows")
                self.end(program, window)
                for name in os.listdir(self.folder):
                    if name.startswith("screenshot-"):
                        os.unlink(os.path.join(self.folder, name))


if __name__ == "__main__":
    unittest.main()
