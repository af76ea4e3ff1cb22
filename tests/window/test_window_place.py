"""The window's remembered place under a real window manager (openbox, which
draws a title bar and a border), over several runs and at two desktop sizes:
the window comes back exactly where it was, frame and all, never creeps, is
centred by its frame on a first run and always lies wholly on the screen.

    PC_SHOWCASE=build/release/tools/showcase/pc_showcase /usr/bin/python3 test_window_place.py
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram, die_with_us  # noqa: E402

SHOWCASE = os.environ.get("PC_SHOWCASE", "pc_showcase")
TITLE = "PC showcase"
PROMPT = b"press a key"
RUNS = 5


class Desktop:
    """A private X server of the given size with openbox managing its windows."""

    def __init__(self, size):
        self.size = size
        self.xvfb = h.Xvfb(screen="%dx%dx24" % size)

    def __enter__(self):
        self.xvfb.__enter__()
        try:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.xvfb.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=die_with_us)
            deadline = time.monotonic() + 15
            while b"=" not in self.xvfb.run("xprop", "-root", "_NET_WORKAREA", check=False):
                if time.monotonic() > deadline or self.wm.poll() is not None:
                    raise RuntimeError("openbox did not start")
                time.sleep(0.05)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        wm = getattr(self, "wm", None)
        if wm is not None and wm.poll() is None:
            wm.terminate()
            wm.wait(5)
        self.xvfb.__exit__(*exc)
        return False

    def settings_path(self):
        return os.path.join(self.xvfb.env()["XDG_CONFIG_HOME"], "wave-engine", "window.ini")

    def workarea(self):
        """The usable area as the window manager gives it: (x, y, w, h)."""
        out = self.xvfb.run("xprop", "-root", "_NET_WORKAREA").decode()
        return tuple(int(v) for v in re.findall(r"-?\d+", out.split("=", 1)[1])[:4])

    def geometry(self, window):
        """The client area (x, y, w, h) and the frame (x, y, w, h) round it."""
        info = self.xvfb.run("xwininfo", "-id", str(window)).decode()

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))
        x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
        w, hgt = field("Width"), field("Height")
        extents = self.xvfb.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").decode()
        left, right, top, bottom = (int(v) for v in re.findall(r"\d+", extents.split("=", 1)[1]))
        return (x, y, w, hgt), (x - left, y - top, w + left + right, hgt + top + bottom)

    def settled(self, window):
        """The geometry once it has stopped changing (the program places the
        window again when the window manager has framed it)."""
        last, deadline = None, time.monotonic() + 10
        while True:
            try:
                now = self.geometry(window)
            except (RuntimeError, IndexError, ValueError, AttributeError):
                # Not framed yet on a busy machine: no _NET_FRAME_EXTENTS, or
                # the window reparented while xprop looked at it.
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
                continue
            if now == last or time.monotonic() > deadline:
                return now
            last = now
            time.sleep(0.3)


class WindowPlace(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="window-place-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def one_run(self, desk, args=(), then=None):
        """Starts the showcase, lets `then(window)` act, ends it with Esc; the
        settled geometry it showed (before `then`)."""
        program = PtyProgram([SHOWCASE, *args], desk.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(PROMPT)
        program.send(b" ")
        window = h.wait_window(desk.xvfb, TITLE)
        shown = desk.settled(window)
        if then:
            then(window)
        h.send_last_key(desk.xvfb, window, "Escape")
        self.assertEqual(program.wait(10), 0, program.stderr())
        self.assertEqual(program.stderr(), "")
        return shown

    def assert_on_screen(self, desk, frame, what):
        ux, uy, uw, uh = desk.workarea()
        x, y, w, hgt = frame
        self.assertTrue(ux <= x and uy <= y and x + w <= ux + uw and y + hgt <= uy + uh,
                        "%s: the frame %s is not inside the usable area %s" % (what, frame,
                                                                               (ux, uy, uw, uh)))

    def check_desktop(self, size):
        with Desktop(size) as desk:
            ux, uy, uw, uh = desk.workarea()
            # The first run: centred by its frame.
            client, frame = self.one_run(desk)
            self.assert_on_screen(desk, frame, "first run")
            self.assertGreater(frame[2], client[2], "openbox framed the window")
            self.assertLessEqual(abs(frame[0] - (ux + (uw - frame[2]) // 2)), 1, frame)
            self.assertLessEqual(abs(frame[1] - (uy + (uh - frame[3]) // 2)), 1, frame)
            # Run after run it comes back to the pixel.
            for run in range(2, RUNS + 1):
                again, frame = self.one_run(desk)
                self.assertEqual(again, client, "run %d crept" % run)
                self.assert_on_screen(desk, frame, "run %d" % run)

            # Moved by the user (still wholly on screen), it comes back where it was left.
            moved = []

            def move(window):
                desk.xvfb.run("xdotool", "windowmove", "--sync", str(window), "37", "3",
                              check=False)
                moved.append(desk.settled(window)[0])
                self.assert_on_screen(desk, desk.settled(window)[1], "moved")
                time.sleep(1.0)  # the program hears of the move (a frame or two; more when loaded)
            self.one_run(desk, then=move)
            self.assertNotEqual(moved[0], client, "the window moved")
            for run in range(2):
                again, frame = self.one_run(desk)
                self.assertEqual(again, moved[0], "after the move, run %d" % (run + 1))

            # Far too large, from the command line or the settings file: shrunk
            # to the desktop and wholly on it, the title bar in sight.
            cases = [(("--window", "8192x8192"), None),
                     ((), "[window]\nwidth = 8192\nheight = 8192\nx = -1152\ny = -924\n"),
                     ((), "[window]\nwidth = 640\nheight = 480\nx = 9000\ny = 9000\n")]
            for args, settings in cases:
                with self.subTest(args=args, settings=settings):
                    if settings:
                        with open(desk.settings_path(), "w") as f:
                            f.write(settings)
                    client, frame = self.one_run(desk, args=args)
                    self.assert_on_screen(desk, frame, "from %s %r" % (args, settings))
                    self.assertGreaterEqual(client[2], 320)
                    again, _ = self.one_run(desk)
                    self.assertEqual(again, client, "and stays there")

    def run_with_notes(self, desk):
        """One run ended by Esc; its standard error."""
        program = PtyProgram([SHOWCASE], desk.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(PROMPT)
        program.send(b" ")
        window = h.wait_window(desk.xvfb, TITLE)
        desk.settled(window)
        h.send_last_key(desk.xvfb, window, "Escape")
        self.assertEqual(program.wait(10), 0, program.stderr())
        return program.stderr()

    def test_the_users_own_settings_survive(self):
        with Desktop((1366, 768)) as desk:
            path = desk.settings_path()
            os.makedirs(os.path.dirname(path), exist_ok=True)
            # A misspelt key is said once and costs nothing else: the user's
            # other choices and comments come back after the run.
            mine = "# mine\n[window]\nfulscreen = false\nrenderer = software\nrecord_format = mkv\n"
            with open(path, "w") as f:
                f.write(mine)
            err = self.run_with_notes(desk)
            self.assertEqual(err.splitlines(), ["pc_showcase: ignoring %s: line 3: unknown key 'fulscreen' "
                                                "(the line is kept)" % path], err)
            with open(path) as f:
                kept = f.read()
            self.assertTrue(kept.startswith(mine), kept)
            self.assertRegex(kept[len(mine):], r"^width = \d+\nheight = \d+\nx = -?\d+\ny = -?\d+\n$")
            # A FIFO there is said once and never written: the run ends at once.
            os.remove(path)
            os.mkfifo(path)
            err = self.run_with_notes(desk)
            self.assertEqual(err.splitlines(), ["pc_showcase: ignoring the window's settings: %s is not a "
                                                "regular file; they will not be saved there" % path], err)

    def test_laptop_1366x768(self):
        self.check_desktop((1366, 768))

    def test_desktop_1920x1080(self):
        self.check_desktop((1920, 1080))


if __name__ == "__main__":
    if shutil.which("openbox") is None:
        print("window place: openbox is not installed (scripts/install-deps.sh)")
        sys.exit(77)
    unittest.main()
