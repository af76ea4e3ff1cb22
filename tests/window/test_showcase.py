"""pc_showcase in a real window under Xvfb, driven and watched as a user would.

The expected frame is rebuilt here from what the program is meant to draw
(tools/showcase/main.cpp describes it): eight bars of sixteen shades above an
eight-cell strip showing the last key code in binary.

    PC_SHOWCASE=build/debug/tools/showcase/pc_showcase /usr/bin/python3 test_showcase.py
"""

import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from frame_match import (expand_6_to_8, integer_rect, margin_colours, picture_box,  # noqa: E402
                         wait_for_frame)

from PIL import Image  # noqa: E402

SHOWCASE = os.environ.get("PC_SHOWCASE", "pc_showcase")
TITLE = "PC showcase"
PROMPT = b"press a key"


def palette():
    """The 256 colours (6-bit) the showcase loads; entries it leaves alone are None."""
    colours = [None] * 256
    for i in range(128):
        bar, on = i // 16, i % 16 * 4 + 3
        off = on // 2 if bar == 0 else 0
        colours[i] = tuple(on if bar & bit else off for bit in (1, 2, 4))
    colours[254] = (10, 10, 10)
    colours[255] = (63, 63, 63)
    return colours


PALETTE = palette()


def showcase_frame(shift, code):
    """expected(x, y) -> 8-bit RGB of the showcase's frame."""
    def expected(x, y):
        cell = x // 40
        if y < 184:
            index = (cell + shift) % 8 * 16 + y * 16 // 184
        else:
            index = 255 if code >> (7 - cell) & 1 else 254
        return tuple(expand_6_to_8(c) for c in PALETTE[index])
    return expected


class Showcase(h.WindowTest):
    folder_prefix = "showcase-"

    def start(self, env=None, args=()):
        program = PtyProgram([SHOWCASE, *args], env or self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(PROMPT)
        program.send(b" ")  # the key the text-mode prompt waits for
        return program

    def assert_shows(self, window, shift, code, what, rect=None):
        share, misses, image = wait_for_frame(self.xvfb, window, showcase_frame(shift, code),
                                                rect=rect)
        if share < 0.995:
            path = os.path.join(tempfile.gettempdir(), "showcase-%s.png" % what.replace(" ", "-"))
            image.save(path)
            self.fail("%s: %.1f%% of the cells match in a %dx%d screenshot (saved %s); "
                      "first misses (cell, want, got): %s"
                      % (what, share * 100, image.size[0], image.size[1], path, misses))
        return image

    def assert_ended_well(self, program):
        self.assertEqual(program.wait(10), 0, program.stderr())
        self.assertIn(b"pc_showcase: done", program.output)
        self.assertFalse(h.window_visible(self.xvfb, TITLE), "the window is still there")
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def test_bars_follow_the_keys_and_esc_ends(self):
        program = self.start()
        window = h.wait_window(self.xvfb, TITLE)
        self.assertFalse(program.terminal_cooked(), "keys are read one by one, without echo")
        self.assert_shows(window, 0, 0, "first frame")
        # Each key moves the bars and shows its code: text from the layout,
        # the scan code for a key without ASCII.
        keys = [("a", 0x61), ("plus", ord("+")), ("KP_Subtract", ord("-")), ("Right", 0x4D),
                ("F1", 0x3B), ("ctrl+b", 0x02), ("Return", 0x0D)]
        for shift, (key, code) in enumerate(keys, start=1):
            h.send_key(self.xvfb, window, key)
            self.assert_shows(window, shift, code, "after " + key)
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

    def test_unpaced_the_window_still_shows_the_latest_frame(self):
        program = self.start(self.xvfb.env(PC_UNPACED="1"))
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        h.send_key(self.xvfb, window, "a")
        self.assert_shows(window, 1, ord("a"), "after a")
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

    def test_f10_records_what_the_window_shows_until_f10_again(self):
        program = self.start()
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        h.send_key(self.xvfb, window, "F10")
        h.wait_window(self.xvfb, TITLE + r" \(recording\)")
        h.send_key(self.xvfb, window, "a")
        self.assert_shows(window, 1, ord("a"), "after a")
        h.send_key(self.xvfb, window, "F10")
        h.wait_window(self.xvfb, TITLE + r" - recording-0001\.gif saved")  # for a few seconds
        h.wait_window(self.xvfb, TITLE)  # the title says so no more
        h.send_key(self.xvfb, window, "b")  # after the recording: not in it
        self.assert_shows(window, 2, ord("b"), "after b")
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        self.assertIn("recording to recording-0001.gif", program.stderr())

        gif = Image.open(os.path.join(self.folder, "recording-0001.gif"))
        frames = []
        for n in range(gif.n_frames):
            gif.seek(n)
            frames.append(gif.convert("RGB"))
        # What was shown between the two F10s: the bars before a (unless the
        # machine, starved, drew a at once: a frame shorter than the recording's
        # 20 ms slot is left out), then after a; never the frame after b.
        def shows(image, shift, code):
            expected = showcase_frame(shift, code)
            pixels = image.load()
            return all(pixels[x, y] == expected(x, y) for y in range(0, 200, 7) for x in range(0, 320, 5))
        states = [(0, 0), (1, ord("a"))]
        self.assertIn(len(frames), (1, 2))
        for image, state in zip(frames, states[-len(frames):]):
            self.assertTrue(shows(image, *state), "the frame with shift %d" % state[0])

    def test_the_window_keeps_its_size_between_runs_unless_told(self):
        def size(w):
            shell = dict(line.split("=") for line in self.xvfb.run(
                "xdotool", "getwindowgeometry", "--shell", str(w)).decode().split())
            return int(shell["WIDTH"]), int(shell["HEIGHT"])
        program = self.start(args=("--window", "800x600"))
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "at 800x600")
        self.assertEqual(size(window)[:2], (800, 600))
        self.xvfb.run("xdotool", "windowsize", "--sync", str(window), "700", "525")
        self.assert_shows(window, 0, 0, "at 700x525")
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        cases = [((), (700, 525), ""),                          # remembered
                 (("--window", "640x480"), (640, 480), ""),     # the command line first
                 (("--no-remember",), (1280, 960), "")]         # the default for a 1280x1024 screen
        for args, want, _ in cases:
            with self.subTest(args=args):
                program = self.start(args=args)
                window = h.wait_window(self.xvfb, TITLE)
                self.assert_shows(window, 0, 0, "started with %s" % (args,))
                self.assertEqual(size(window)[:2], want)
                h.send_last_key(self.xvfb, window, "Escape")
                self.assert_ended_well(program)
        # A broken settings file: one line, and the defaults.
        settings = os.path.join(self.xvfb.env()["XDG_CONFIG_HOME"], "wave-engine", "window.ini")
        with open(settings, "w") as f:
            f.write("[window]\nwidth = lots\n")
        program = self.start()
        window = h.wait_window(self.xvfb, TITLE)
        self.assertEqual(size(window)[:2], (1280, 960))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        self.assertEqual(len(program.stderr().splitlines()), 1, program.stderr())

    def test_without_a_home_folder_it_says_once_the_window_is_not_remembered(self):
        for drop, keep in ((("HOME", "XDG_CONFIG_HOME"), {}),
                           (("HOME",), {"XDG_CONFIG_HOME": "relative/config"})):
            with self.subTest(drop=drop, keep=keep):
                env = self.xvfb.env(**keep)
                for name in drop:
                    env.pop(name, None)
                program = self.start(env)
                window = h.wait_window(self.xvfb, TITLE)
                h.send_last_key(self.xvfb, window, "Escape")
                self.assert_ended_well(program)
                lines = program.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("pc_showcase: the window's size and place will not be "
                                                    "remembered: "), lines)

    def test_options_unpaced_and_a_trace_in_the_window(self):
        program = self.start(args=("--unpaced", "--trace", "trace.txt", "--trace-filter", "ports,int"))
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        h.send_key(self.xvfb, window, "a")
        self.assert_shows(window, 1, ord("a"), "after a")
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        with open(os.path.join(self.folder, "trace.txt")) as f:
            lines = f.read().splitlines()
        events = [line.split(" ", 1)[1] for line in lines]
        # The window says how it draws, once, as it opens; the rest is the program's.
        notes = [e for e in events if e.startswith("note ")]
        self.assertEqual(len(notes), 1, notes)
        self.assertTrue(notes[0].startswith("note window: frames drawn by the "), notes)
        events = [e for e in events if not e.startswith("note ")]
        self.assertEqual(events[0], "int 10 ax=0013 bx=0000 cx=0000 dx=0000 -> ax=0013 bx=0000 cx=0000 dx=0000")
        self.assertEqual(events[1], "out 03C8 00")
        self.assertEqual(events[-1], "int 10 ax=0003 bx=0000 cx=0000 dx=0000 -> ax=0003 bx=0000 cx=0000 dx=0000")
        self.assertEqual(sum(e.startswith("out 03C9 ") for e in events), 128 * 3 + 6)
        self.assertFalse(any(e.startswith("delay") for e in events))

    def test_a_screenshot_that_cannot_be_saved_is_said_naming_the_program(self):
        shots = os.path.join(self.folder, "shots")
        os.mkdir(shots)
        program = self.start(args=("--screenshots", shots))
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        os.rmdir(shots)  # there at the start, gone by the key
        h.send_key(self.xvfb, window, "F12")
        deadline = time.monotonic() + 10
        while "screenshot" not in program.stderr() and time.monotonic() < deadline:
            time.sleep(0.1)
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        said = [l for l in program.stderr().splitlines() if "screenshot" in l]
        self.assertEqual(len(said), 1, program.stderr())
        self.assertTrue(said[0].startswith("pc_showcase: screenshot not saved: "), said)
        self.assertIn(shots, said[0])

    def test_f12_saves_the_exact_frame_and_is_not_a_key_for_the_program(self):
        program = self.start()
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        h.send_key(self.xvfb, window, "F12")
        h.send_key(self.xvfb, window, "b")
        self.assert_shows(window, 1, ord("b"), "after b")  # F12 moved nothing
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

        path = os.path.join(self.folder, "screenshot-0001.png")
        self.assertIn("pc_showcase: screenshot saved to %s\n" % os.path.join(os.path.realpath(self.folder), "screenshot-0001.png"), program.stderr())
        shot = Image.open(path)
        self.assertEqual((shot.size, shot.mode), ((320, 200), "RGB"))
        expected = showcase_frame(0, 0)
        pixels = shot.load()
        wrong = [(x, y) for y in range(200) for x in range(320) if pixels[x, y] != expected(x, y)]
        self.assertEqual(wrong[:5], [], "the screenshot is the frame itself, exactly")
        self.assertEqual(shot.info.get("aspect"), (6, 5), "its pixels are marked 5 wide for 6 high")
        wide = Image.open(path.replace(".png", "-4x3.png")).convert("RGB")
        self.assertEqual(wide.size, (1600, 1200))
        self.assertEqual(wide.getpixel((5 * 100 + 2, 6 * 50 + 3)), expected(100, 50))

    def test_a_resized_window_letterboxes_the_frame_at_4_to_3(self):
        program = self.start()
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        # Sizes with at least 1.5 screen pixels per emulated pixel: below that,
        # smoothing blends whole cells and the cell centres no longer show
        # their own colour alone.
        for width, height in [(1000, 520), (500, 700), (1239, 901)]:
            with self.subTest(size=(width, height)):
                self.xvfb.run("xdotool", "windowsize", "--sync", str(window), str(width), str(height))
                image = self.assert_shows(window, 0, 0, "at %dx%d" % (width, height))
                self.assertEqual(image.size, (width, height))
                self.assertLessEqual(margin_colours(image), {(0, 0, 0)})
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

    def test_integer_scaling_keeps_the_shape_at_every_size(self):
        # Each size gets the largest whole row factor; the width follows at 4:3,
        # so the picture is the same shape whatever the window.
        # Largest first: the window, centred at (0, 12) on the 1280 x 1024
        # screen, then fits the screen at every size.
        sizes = [(1280, 1000, 4), (1000, 1012, 3), (1000, 700, 3), (700, 1000, 2), (640, 480, 2)]
        program = self.start(args=("--scaling", "integer", "--window", "%dx%d" % sizes[0][:2]))
        window = h.wait_window(self.xvfb, TITLE)
        for width, height, factor in sizes:
            with self.subTest(size=(width, height)):
                self.xvfb.run("xdotool", "windowsize", "--sync", str(window), str(width), str(height))
                image = self.assert_shows(window, 0, 0, "integer at %dx%d" % (width, height),
                                          rect=integer_rect)
                self.assertEqual(image.size, (width, height))
                x, y, w, hgt = picture_box(image)
                self.assertEqual(hgt, 200 * factor, "rows %d pixels tall" % factor)
                self.assertAlmostEqual(w / hgt, 4 / 3, delta=0.005)
                self.assertEqual((x, y, w, hgt), integer_rect(width, height))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

    def test_closing_the_window_is_esc(self):
        program = self.start()
        window = h.wait_window(self.xvfb, TITLE)
        self.assert_shows(window, 0, 0, "first frame")
        h.close_window(self.xvfb, window)
        self.assert_ended_well(program)

    def test_without_a_display_mode_13h_fails_with_the_reason(self):
        # Before the program starts: no banner, no key wait.
        unused = next(":%d" % n for n in range(500, 600) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        cases = [(None, None, "no display available (DISPLAY is not set)"),
                 (unused, None, "cannot open display %s: " % unused),
                 (None, "x11", "cannot start video: "),
                 (unused, "x11", "cannot open display %s: " % unused)]
        for display, driver, reason in cases:
            with self.subTest(display=display, driver=driver):
                env = self.xvfb.env()
                del env["DISPLAY"]
                env["PC_VIDEO"] = "window"  # the window only: no terminal in its place
                if display:
                    env["DISPLAY"] = display
                if driver:
                    env["SDL_VIDEODRIVER"] = driver
                program = PtyProgram([SHOWCASE], env, self.folder)
                self.addCleanup(program.close)
                self.assertEqual(program.wait(10), 3)
                self.assertNotIn(PROMPT, program.output)
                lines = program.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("pc_showcase: cannot show mode 13h: " + reason), lines)
                self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

if __name__ == "__main__":
    unittest.main()
