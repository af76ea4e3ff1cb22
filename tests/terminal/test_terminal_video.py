"""The wave demo drawn in a terminal, read back from a pseudo-terminal as a
user's terminal would show it.

The still picture (SPEED 0: the picture itself, rows 0 and 199 in colour 0)
drawn as half blocks is compared cell by cell with the frame: each cell's top
and bottom colours with the mean of the frame's pixels under that half.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \
        /usr/bin/python3 tests/terminal/test_terminal_video.py
"""

import os
import resource
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pty_program import PtyProgram  # noqa: E402
from terminal_screen import LEAVE_SCREEN, SYNC_END, Screen, xterm_256  # noqa: E402
from wave_demo_program import BANNER, DEMO, INSTRUCTIONS, PICTURE, still_frame  # noqa: E402

COLS, ROWS = 80, 30  # cells twice as tall as wide: the picture fills 80 × 30 at 4:3
TOLERANCE = 16       # per channel, for the library's scaling


def mean_colour(frame, x0, x1, y0, y1):
    """The mean colour of the pixels whose centres lie in [x0, x1) × [y0, y1)."""
    xs = [x for x in range(320) if x0 <= x + 0.5 < x1]
    ys = [y for y in range(200) if y0 <= y + 0.5 < y1]
    total = [0, 0, 0]
    for y in ys:
        for x in xs:
            for c in range(3):
                total[c] += frame[y][x][c]
    n = len(xs) * len(ys)
    return tuple(v / n for v in total)


class TerminalVideo(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="terminal-video-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(TERM="xterm-256color", COLORTERM="truecolor")
        self.env.pop("PC_VIDEO", None)

    def start(self, **extra):
        env = dict(self.env, **extra)
        program = PtyProgram([DEMO], env, self.folder, COLS, ROWS)
        self.addCleanup(program.close)
        program.read_until(lambda p: INSTRUCTIONS in p.output)
        program.settle(0.2)
        self.assert_banner_in_cells(program.output)
        self.assertFalse(program.terminal_cooked(), "keys are read without echo")
        program.send(b"x")
        program.read_until(lambda p: SYNC_END in p.output)
        return program

    def assert_banner_in_cells(self, output):
        """The text screen drawn in the terminal's cells: the banner's two lines
        at the top, light grey on black as attribute 07h is, the rest blank."""
        self.assertTrue(output.startswith(b"\x1b[?1049h"), "on the alternate screen")
        screen = Screen(COLS, ROWS)
        screen.feed(output)
        lines = screen.text().split("\n")
        self.assertEqual(lines[:2], [BANNER.decode(), INSTRUCTIONS.decode()])
        self.assertEqual([line for line in lines[2:] if line], [], "the rest is blank")
        grey, black = xterm_256(7), xterm_256(0)
        self.assertEqual({screen.cells[row][col][1:] for row in range(2) for col in range(80)},
                         {(grey, black)})

    def test_the_banner_shows_in_cells_and_stays_when_the_run_ends_on_it(self):
        # Ended by SIGINT on the banner: the text screen was in cells; its rows
        # are left on the terminal's own screen as lines.
        program = PtyProgram([DEMO, "--video", "terminal"], self.env, self.folder, COLS, ROWS)
        self.addCleanup(program.close)
        program.read_until(lambda p: INSTRUCTIONS in p.output)
        program.settle(0.2)
        self.assert_banner_in_cells(program.output)
        program.proc.send_signal(signal.SIGINT)
        self.assertEqual(program.wait(10), -signal.SIGINT, program.stderr())
        left = program.output[program.output.rfind(b"\x1b[?1049l"):]
        self.assertEqual(left, b"\x1b[?1049l" + BANNER + b"\r\n" + INSTRUCTIONS + b"\r\n")
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def assert_ended_well(self, program):
        self.assertEqual(program.wait(10), 0, program.stderr())
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")
        tail = program.output[program.output.rfind(SYNC_END):]
        self.assertIn(b"\x1b[?25h" + LEAVE_SCREEN, tail, "cursor and screen given back")
        # Then what the text screen holds at the end (the demo clears it): the
        # terminal's own screen, where the shell left its cursor.
        self.assertTrue(program.output.endswith(LEAVE_SCREEN), program.output[-80:])

    def compare_still(self, screen, frame):
        """Share of half cells within the tolerance, and the worst misses."""
        good, misses = 0, []
        for row in range(ROWS):
            for col in range(COLS):
                top, bottom = screen.halves(col, row)
                x0, x1 = col * 320 / COLS, (col + 1) * 320 / COLS
                for half, shown in ((0, top), (1, bottom)):
                    y0 = (2 * row + half) * 200 / (2 * ROWS)
                    y1 = (2 * row + half + 1) * 200 / (2 * ROWS)
                    # The library's scaling filter reaches a little past the half's own pixels.
                    wants = [mean_colour(frame, x0, x1, y0, y1),
                             mean_colour(frame, x0 - 1, x1 + 1, y0 - 1, y1 + 1)]
                    want = wants[0]
                    if any(all(abs(a - b) <= TOLERANCE for a, b in zip(shown, w)) for w in wants):
                        good += 1
                    else:
                        misses.append((col, row, half, shown, tuple(round(v) for v in want)))
        return good / (2 * ROWS * COLS), misses[:8]

    def test_still_picture_as_blocks_then_plus_moves_it_and_esc_ends(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        program = self.start()
        self.assertEqual(program.stderr(),
                         "wave_demo: no display available (DISPLAY is not set): "
                         "drawing mode 13h in the terminal\n", "said once, naming the program")
        program.settle()
        share, misses = self.compare_still(program.screen, still_frame(PICTURE))
        self.assertGreaterEqual(share, 0.99, misses)
        still = program.screen.text(), [list(r) for r in program.screen.cells]

        program.send(b"+" * 20)
        frames = program.output.count(SYNC_END)
        program.read_until(lambda p: p.output.count(SYNC_END) >= frames + 10)
        moved = [list(r) for r in program.screen.cells]
        self.assertNotEqual(moved, still[1], "the wave moves at SPEED 20")
        program.read_until(lambda p: p.output.count(SYNC_END) >= frames + 20)
        self.assertNotEqual([list(r) for r in program.screen.cells], moved, "and goes on moving")

        program.send(b"\x1b")  # a lone Esc: the key, once no sequence follows
        self.assert_ended_well(program)

    def test_arrows_and_function_keys_are_not_esc(self):
        program = self.start(PC_VIDEO="terminal")
        self.assertEqual(program.stderr(), "")
        program.send(b"\x1b[A\x1bOP\x1b[24~")
        program.settle(0.3)
        self.assertIsNone(program.proc.poll(), "an escape sequence ended the program")
        program.send(b"\x1b")
        self.assert_ended_well(program)

    def test_a_resize_draws_the_picture_again_at_the_new_size(self):
        program = self.start(PC_VIDEO="terminal")
        program.settle()
        program.resize(40, 30)  # 40 columns: 15 rows at 4:3, from row 8
        program.settle()
        painted = [r for r in range(30) if any(c[2] is not None for c in program.screen.cells[r])]
        self.assertEqual((painted[0], painted[-1]), (7, 21), painted)
        program.send(b"\x1b")
        self.assert_ended_well(program)

    def test_ctrl_z_gives_the_terminal_back_and_fg_draws_again(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        program = self.start(PC_VIDEO="terminal")
        program.settle()
        os.kill(program.proc.pid, signal.SIGTSTP)
        program.read_until(lambda p: p.output.endswith(LEAVE_SCREEN))
        self.assertTrue(program.terminal_cooked(), "the shell gets its terminal")
        # A shell offers `fg` once it has seen the stop; a continue sent before
        # the stop itself would be spent, and the stop that follows would last.
        program.wait_stopped()
        drawn = program.output.count(SYNC_END)
        os.kill(program.proc.pid, signal.SIGCONT)
        program.read_until(lambda p: p.output.count(SYNC_END) > drawn)
        self.assertFalse(program.terminal_cooked(), "raw again after fg")
        program.settle()
        share, misses = self.compare_still(program.screen, still_frame(PICTURE))
        self.assertGreaterEqual(share, 0.99, misses)
        program.send(b"\x1b")
        self.assert_ended_well(program)

    def read_slowly(self, program, rate, seconds, until=None):
        """Reads the terminal at `rate` bytes a second, as a slow link would,
        for `seconds` or until until(program)."""
        start = time.monotonic()
        taken = 0
        while time.monotonic() - start < seconds and not (until and until(program)):
            allowed = int((time.monotonic() - start) * rate) - taken
            if allowed <= 0:
                time.sleep(0.01)
                continue
            taken += program.read_some(0.01, limit=allowed)

    def test_over_a_1_kb_s_link_esc_acts_within_a_second(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        env = dict(self.env, PC_VIDEO="terminal", PC_TERMINAL_PIXELS="blocks")
        program = PtyProgram([DEMO], env, self.folder, 160, 60)
        self.addCleanup(program.close)
        program.read_until(lambda p: INSTRUCTIONS in p.output)
        program.send(b"x")
        self.read_slowly(program, 1000, 4.0)
        program.send(b"+" * 20)  # every frame differs
        self.read_slowly(program, 1000, 4.0)
        self.assertIn(SYNC_END, program.output, "the picture is being drawn")
        program.send(b"\x1b")
        pressed = time.monotonic()
        self.read_slowly(program, 1000, 10.0, until=lambda p: LEAVE_SCREEN in p.output)
        took = time.monotonic() - pressed
        self.assertIn(LEAVE_SCREEN, program.output)
        self.assertLess(took, 1.0, "Esc took %.1f s to give the terminal back" % took)
        self.assertEqual(program.wait(10), 0, program.stderr())

    @unittest.skipIf(os.environ.get("WAVE_SANITIZED") == "1", "AddressSanitizer's shadow memory is beyond any limit")
    def test_a_terminal_of_any_size_gets_the_picture_it_needs(self):
        """A terminal may say it is 65535 cells a side: the picture takes what
        it needs (1024 x 768 cells at most), in a bounded address space."""
        for cols, rows, pixels in ((20000, 20000, "blocks"), (32767, 32767, "blocks"),
                                   (65535, 65535, "blocks"), (65535, 65535, "sixels")):
            with self.subTest(cols=cols, rows=rows, pixels=pixels):
                program = PtyProgram([DEMO, "--video", "terminal", "--keys", "key x", "--frames", "40"],
                                     dict(self.env, PC_TERMINAL_PIXELS=pixels), self.folder, cols, rows,
                                     controlling=True, keep_output=False,
                                     preexec=lambda: resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30)))
                self.addCleanup(program.close)
                self.assertEqual(program.wait(40), 0, program.stderr())
                self.assertGreater(program.received, 1000, "the picture was drawn")

    def test_with_no_display_and_no_terminal_the_reason_and_exit_3(self):
        cases = [({}, "wave_demo: cannot show mode 13h: no display available (DISPLAY is not set)"),
                 ({"PC_VIDEO": "terminal"},
                  "wave_demo: cannot show mode 13h in the terminal: standard output is not a terminal")]
        for extra, reason in cases:
            with self.subTest(**extra):
                program = PtyProgram([DEMO], dict(self.env, **extra), self.folder, COLS, ROWS,
                                       stdout_to_pty=False)
                self.addCleanup(program.close)
                self.assertEqual(program.wait(10), 3)
                self.assertEqual(program.proc.stdout.read(), b"", "no banner")
                program.proc.stdout.close()
                self.assertEqual(program.stderr().splitlines(), [reason])
                self.assertTrue(program.terminal_cooked(), "the terminal was left raw")


if __name__ == "__main__":
    unittest.main()
