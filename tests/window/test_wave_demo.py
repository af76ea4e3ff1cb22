"""The wave demo in a real window under Xvfb, driven and watched as a user would.

The frames it must show are rebuilt here from the picture as PIL decodes it and
from the wave's definition: screen row y shows picture row y + t1, where
t1 = trunc(127 sin(phase degrees)) * SPEED / 960, or colour 0 when that row is
outside 1..198.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \
        /usr/bin/python3 test_wave_demo.py
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from frame_match import letterbox, sample_cells, wait_for_frame  # noqa: E402
from wave_demo_program import BANNER, DEMO, INSTRUCTIONS, PICTURE, TITLE, TITLE_TEXT, load_picture  # noqa: E402

WAIT = 20  # seconds, generous for a loaded machine


def source_row(frame, y, speed):
    """The picture row screen row y of a frame shows, or None for colour 0."""
    sine = int(127 * math.sin(((frame + y + 1) % 360) * math.pi / 180))
    shift = int(sine * speed / 960)  # truncation toward zero, as the 16-bit division
    row = y + shift
    return row if 1 <= row <= 198 else None


def wave_frame(rows, colours, frame, speed):
    def expected(x, y):
        row = source_row(frame, y, speed)
        return colours[rows[row][x] if row is not None else 0]
    return expected


class WaveDemo(h.WindowTest):
    folder_prefix = "wave-demo-"

    def start(self, demo=DEMO):
        program = PtyProgram([demo], self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        printed = program.read_until(INSTRUCTIONS)
        self.assertEqual(printed, BANNER + b"\r\n" + INSTRUCTIONS)
        self.assertFalse(h.window_visible(self.xvfb, TITLE), "no window before the key")
        program.send(b"x")
        return program, h.wait_window(self.xvfb, TITLE)

    def assert_ended_well(self, program):
        self.assertEqual(program.wait(10), 0, program.stderr())
        self.assertFalse(h.window_visible(self.xvfb, TITLE), "the window is still there")
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def find_wave(self, image, rows, colours, speed):
        """The frame number (mod 360) whose wave best explains the screenshot,
        judged on one column, then the share of all cells it matches."""
        x0, y0, w, hgt = letterbox(*image.size)
        pixels = image.load()
        column = 100
        sx = x0 + int((column + 0.5) * w / 320)
        shown = [pixels[sx, y0 + int((y + 0.5) * hgt / 200)] for y in range(200)]

        def close(a, b):
            return all(abs(p - q) <= 4 for p, q in zip(a, b))

        def column_score(frame):
            score = 0
            for y in range(200):
                row = source_row(frame, y, speed)
                score += close(shown[y], colours[rows[row][column] if row is not None else 0])
            return score

        best = max(range(360), key=column_score)
        share, misses = sample_cells(image, wave_frame(rows, colours, best, speed))
        return best, share, misses

    def test_shows_the_picture_moves_it_with_plus_and_ends_on_esc(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        rows, colours = load_picture(PICTURE)
        program, window = self.start()
        self.assertFalse(program.terminal_cooked(), "the key is read without echo")

        # SPEED 0: the picture stands still, rows 0 and 199 in colour 0.
        share, misses, image = wait_for_frame(self.xvfb, window, wave_frame(rows, colours, 0, 0))
        if share < 0.995:
            image.save(os.path.join(tempfile.gettempdir(), "wave-demo-still.png"))
        self.assertGreaterEqual(share, 0.995, misses)

        # Thirty + presses: one per frame, up to SPEED 30; the wave moves.
        self.xvfb.run("xdotool", "key", "--window", str(window), "--delay", "40", *["plus"] * 30,
                      timeout=30)
        seen = set()
        for attempt in range(3):
            image = h.screenshot(self.xvfb, window)
            frame, share, misses = self.find_wave(image, rows, colours, 30)
            if share >= 0.98:
                seen.add(frame)
            if len(seen) >= 2:
                break
        if len(seen) < 2:
            image.save(os.path.join(tempfile.gettempdir(), "wave-demo-moving.png"))
        self.assertGreaterEqual(len(seen), 2, "a moving wave at SPEED 30: %s %s" % (share, misses))

        # Typed into the terminal while the window has the keys: not for the shell.
        program.send(b"ls -la\n")
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        self.assertEqual(program.pending_input(), 0, "the shell would run what was typed")
        # The last line the demo printed is ended, so a prompt starts on its own line.
        self.assertTrue(program.output.endswith(INSTRUCTIONS + b"\r\n"), program.output[-80:])

    def test_the_title_says_the_keys_and_what_f12_and_f10_saved(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        rows, colours = load_picture(PICTURE)
        program, window = self.start()
        self.assertEqual(h.window_title(self.xvfb, window), TITLE_TEXT)
        share, misses, _ = wait_for_frame(self.xvfb, window, wave_frame(rows, colours, 0, 0))
        self.assertGreaterEqual(share, 0.995, "the picture is shown before F12: %s" % misses)
        steps = [
            ("F12", "Wave demo - screenshot-0001.png saved", "screenshot saved to "),
            ("F10", TITLE_TEXT + " (recording)", "recording to recording-0001.gif (F10 stops)"),
            ("F10", "Wave demo - recording-0001.gif saved", "recording saved to recording-0001.gif"),
        ]
        for key, title, said in steps:
            h.send_key(self.xvfb, window, key)
            self.assertEqual(h.wait_title(self.xvfb, window, title), title, key)
            self.assertIn(said, program.stderr())
        # A few seconds later the title says the keys again.
        self.assertEqual(h.wait_title(self.xvfb, window, TITLE_TEXT, timeout=8), TITLE_TEXT)
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)
        for name in ("screenshot-0001.png", "recording-0001.gif"):
            self.assertTrue(os.path.isfile(os.path.join(self.folder, name)), name)

    def test_losing_the_x_server_or_the_window_ends_with_one_line(self):
        # A destroyed window is refused by whichever request reaches it first:
        # one on the window (BadWindow) or a picture put into it (BadDrawable).
        cases = [("windowkill", r"wave_demo: the connection to the X server was lost"),
                 ("windowclose", r"wave_demo: the X server refused a request \(Bad(Window|Drawable)")]
        for how, line in cases:
            with self.subTest(how=how):
                program, window = self.start()
                self.xvfb.run("xdotool", how, str(window), check=False)
                self.assertEqual(program.wait(10), 4, program.stderr())
                lines = program.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], "^" + line)
                self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def test_without_the_picture_says_so_and_waves_black(self):
        # The build tree keeps the picture beside the demo, its data folder: a
        # copy of the demo elsewhere has none.
        alone = os.path.join(self.folder, "bin")
        os.mkdir(alone)
        shutil.copy(DEMO, alone)
        program, window = self.start(os.path.join(alone, os.path.basename(DEMO)))
        program.read_until(b"Errore: Impossibile trovare il file : classifi.pcx")
        share, misses, image = wait_for_frame(self.xvfb, window, lambda x, y: (0, 0, 0))
        self.assertGreaterEqual(share, 0.999, misses)
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)


    def test_with_nothing_to_type_on_standard_input_the_window_takes_the_keys(self):
        # No controlling terminal, and standard input closed or /dev/null: the
        # banner's key wait ends at once and the window opens, its keys its own.
        for name, redirect in (("closed", "<&-"), ("/dev/null", "</dev/null")):
            with self.subTest(stdin=name):
                proc = subprocess.Popen(["/bin/sh", "-c", 'exec "$0" ' + redirect, DEMO],
                                        env=self.xvfb.env(), cwd=self.folder, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=True)
                self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
                window = h.wait_window(self.xvfb, TITLE, WAIT)
                h.send_last_key(self.xvfb, window, "Escape")
                out, err = proc.communicate(timeout=WAIT)
                self.assertEqual(proc.returncode, 0, err)
                self.assertIn(INSTRUCTIONS, out)

if __name__ == "__main__":
    unittest.main()
