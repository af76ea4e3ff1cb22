"""The text screen in the window: the wave demo started where nobody sees a
terminal (standard input at its end, standard output a pipe: a desktop entry,
a launcher, nohup) shows its banner in the window and waits there for a key;
started from a terminal it keeps the text in the terminal and opens no window
before the key.

The banner's picture is drawn by text_screen_picture (the text screen's own
code, the console font, those bytes) and compared pixel for pixel with the
window's: at 1440 x 1080 every text pixel covers two or more window pixels each
way, so the one under its centre is never a blend of two.

    WAVE_DEMO=... WAVE_PICTURE=wave_demo/classifi.pcx TEXT_SCREEN_PICTURE=... \
        /usr/bin/python3 test_text_screen.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from frame_match import expand_6_to_8, letterbox  # noqa: E402

from PIL import Image  # noqa: E402

DEMO = os.environ.get("WAVE_DEMO", "wave_demo")
PICTURE = os.environ.get("WAVE_PICTURE", "classifi.pcx")
RENDER = os.environ.get("TEXT_SCREEN_PICTURE", "text_screen_picture")
TITLE = r"Wave demo - \+ and - change the amplitude - Esc leaves"
BANNER = b"Zephalux Effect - Coded by KORVID (Velindro)"
INSTRUCTIONS = b"PREMERE (+) o (-) per incrementare o decrementare la velocita."
TEXT_W, TEXT_H = 720, 400
WINDOW = ["--window", "1440x1080"]


def expected_text_screen(lines):
    """The 720 x 400 picture of a screen holding `lines`, as PIL pixels."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "screen.ppm")
        subprocess.run([RENDER, path] + [l.decode() for l in lines], check=True, timeout=30)
        return Image.open(path).convert("RGB").load()


def text_share(image, expected):
    """The share of text pixels whose centre in the window's 4:3 picture shows
    the expected colour (within 4 a channel), and the first few misses."""
    x0, y0, w, hgt = letterbox(*image.size)
    pixels = image.load()
    matched, misses = 0, []
    for ty in range(TEXT_H):
        sy = y0 + int((ty + 0.5) * hgt / TEXT_H)
        for tx in range(TEXT_W):
            want = expected[tx, ty]
            got = pixels[x0 + int((tx + 0.5) * w / TEXT_W), sy]
            if all(abs(a - b) <= 4 for a, b in zip(got, want)):
                matched += 1
            elif len(misses) < 5:
                misses.append(((tx, ty), want, got))
    return matched / float(TEXT_W * TEXT_H), misses


def picture_share(image, colours):
    """The share of the 320 x 200 frame's cells that show one of the picture's colours."""
    x0, y0, w, hgt = letterbox(*image.size)
    pixels = image.load()
    hits = sum(pixels[x0 + int((fx + 0.5) * w / 320), y0 + int((fy + 0.5) * hgt / 200)] in colours
               for fy in range(0, 200, 4) for fx in range(0, 320, 4))
    return hits / float(80 * 50)


class TextScreen(h.WindowTest):
    folder_prefix = "text-screen-"

    def setUp(self):
        # A screen the 1440 x 1080 window fits on whole.
        self.xvfb = h.Xvfb(screen="1920x1200x24").__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        self.banner = expected_text_screen([BANNER, INSTRUCTIONS])
        image = Image.open(PICTURE)
        rgb = image.getpalette()[:768]
        self.colours = {tuple(expand_6_to_8(rgb[3 * i + c] >> 2) for c in range(3))
                        for i in range(256)}

    def start_without_terminal(self, *args):
        out = open(os.path.join(self.folder, "stdout.txt"), "wb")
        self.addCleanup(out.close)
        proc = subprocess.Popen([DEMO] + WINDOW + list(args), cwd=self.folder, env=self.xvfb.env(),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.PIPE,
                                start_new_session=True)  # no controlling terminal, as a launcher
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc

    def wait_for_banner(self, window):
        deadline = time.monotonic() + 15
        while True:
            image = h.screenshot(self.xvfb, window)
            share, misses = text_share(image, self.banner)
            if share == 1.0 or time.monotonic() > deadline:
                return share, misses, image
            time.sleep(0.1)

    def assert_waits_on_the_banner_then_the_key_starts_the_wave(self, window, still_running):
        share, misses, image = self.wait_for_banner(window)
        self.assertEqual(image.size, (1440, 1080))
        self.assertEqual(share, 1.0, "the banner in the window: %r" % misses)
        time.sleep(1.0)  # the key wait holds: still the banner, still running
        self.assertTrue(still_running(), "the program did not wait for a key")
        self.assertEqual(text_share(h.screenshot(self.xvfb, window), self.banner)[0], 1.0)
        h.send_key(self.xvfb, window, "x")
        deadline = time.monotonic() + 15
        while picture_share(h.screenshot(self.xvfb, window), self.colours) < 0.95:
            self.assertLess(time.monotonic(), deadline, "no wave after the key")
            time.sleep(0.1)
        h.send_last_key(self.xvfb, window, "Escape")

    def test_without_a_terminal_the_window_shows_the_banner_and_takes_the_key(self):
        for args in ([], ["--text-screen", "window"], ["--renderer", "gl"], ["--scaling", "integer"],
                     ["--present", "display"]):
            with self.subTest(args=args):
                proc = self.start_without_terminal(*args)
                window = h.wait_window(self.xvfb, TITLE)
                self.assert_waits_on_the_banner_then_the_key_starts_the_wave(
                    window, lambda: proc.poll() is None)
                self.assertEqual(proc.wait(10), 0, proc.stderr.read())
                with open(os.path.join(self.folder, "stdout.txt"), "rb") as f:
                    self.assertTrue(f.read().startswith(BANNER + b"\n" + INSTRUCTIONS))

    def test_f12_on_the_banner_saves_the_text_screens_picture(self):
        proc = self.start_without_terminal()
        window = h.wait_window(self.xvfb, TITLE)
        self.assertEqual(self.wait_for_banner(window)[0], 1.0)
        h.send_key(self.xvfb, window, "F12")
        shot = os.path.join(self.folder, "screenshot-0001.png")
        wide = os.path.join(self.folder, "screenshot-0001-4x3.png")
        deadline = time.monotonic() + 10
        while not os.path.exists(wide) and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(0.3)
        with Image.open(shot) as image:
            self.assertEqual(image.size, (TEXT_W, TEXT_H))
            # pHYs: 27 across for 20 down, 720 x 400 of them at 4:3.
            self.assertEqual(image.info.get("aspect"), (27, 20))
            got = image.convert("RGB").load()
            misses = [(x, y) for y in range(TEXT_H) for x in range(TEXT_W)
                      if got[x, y] != self.banner[x, y]]
            self.assertEqual(misses[:5], [], "the text screen's own pixels")
        with Image.open(wide) as image:
            self.assertEqual(image.size, (1600, 1200))
            self.assertEqual(text_share(image, self.banner)[0], 1.0, "the 4:3 copy")
        self.assertTrue(proc.poll() is None, "F12 is the window's, not a key for the program")
        h.send_key(self.xvfb, window, "x")
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(proc.wait(10), 0, proc.stderr.read())

    def test_closing_the_window_on_the_banner_ends_the_program_at_once(self):
        proc = self.start_without_terminal()
        window = h.wait_window(self.xvfb, TITLE)
        self.assertEqual(self.wait_for_banner(window)[0], 1.0)
        h.close_window(self.xvfb, window)
        self.assertEqual(proc.wait(10), 0, proc.stderr.read())
        self.assertFalse(h.window_visible(self.xvfb, TITLE), "the window is still there")

    def test_text_screen_terminal_without_a_terminal_opens_on_the_wave(self):
        proc = self.start_without_terminal("--text-screen", "terminal")
        window = h.wait_window(self.xvfb, TITLE)
        # The key wait ended with standard input: the first picture is the wave's.
        image = h.screenshot(self.xvfb, window)
        self.assertLess(text_share(image, self.banner)[0], 0.9)
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(proc.wait(10), 0, proc.stderr.read())

    def test_from_a_terminal_the_text_is_in_the_window_only_when_asked(self):
        settings = os.path.join(self.xvfb.env()["XDG_CONFIG_HOME"], "wave-engine")
        cases = [  # (arguments, settings file, text in the window)
            ([], None, False),
            (["--text-screen", "auto"], None, False),
            (["--text-screen", "window"], None, True),
            ([], "[window]\ntext_screen = window\n", True),
            (["--text-screen", "terminal"], "[window]\ntext_screen = window\n", False),
        ]
        for args, saved, in_window in cases:
            with self.subTest(args=args, saved=saved):
                shutil.rmtree(settings, ignore_errors=True)
                if saved is not None:
                    os.makedirs(settings)
                    with open(os.path.join(settings, "window.ini"), "w") as f:
                        f.write(saved)
                program = PtyProgram([DEMO] + WINDOW + args, self.xvfb.env(), self.folder)
                try:
                    self.assertEqual(program.read_until(INSTRUCTIONS),
                                     BANNER + b"\r\n" + INSTRUCTIONS)
                    if in_window:
                        window = h.wait_window(self.xvfb, TITLE)
                        self.assert_waits_on_the_banner_then_the_key_starts_the_wave(
                            window, lambda: program.proc.poll() is None)
                    else:
                        time.sleep(1.0)
                        self.assertFalse(h.window_visible(self.xvfb, TITLE),
                                         "no window before the key")
                        program.send(b"x")
                        window = h.wait_window(self.xvfb, TITLE)
                        h.send_last_key(self.xvfb, window, "Escape")
                    self.assertEqual(program.wait(10), 0, program.stderr())
                    self.assertTrue(program.terminal_cooked(), "the terminal was left raw")
                    if saved is not None:  # the window's own lines rewritten, the choice kept
                        with open(os.path.join(settings, "window.ini")) as f:
                            self.assertIn("text_screen = window\n", f.read())
                finally:
                    program.close()


if __name__ == "__main__":
    unittest.main()
