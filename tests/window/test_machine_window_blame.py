"""The inspector's hover text in a blame run (--blame), in a real window under Xvfb.

The pointer over a pixel of the wave in the inspector's copy of the screen,
and over a colour register: the hover text names the code that last wrote
them. Reading that text back from the window's pixels would test the font more
than the blame, so the test reads it as --verbose says it on standard error,
the same text the inspector draws.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \
        WAVE_SOURCE=. /usr/bin/python3 test_machine_window_blame.py
"""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from wave_demo_program import DEMO, INSTRUCTIONS, PICTURE, TITLE  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from source_lines import routine_write_lines  # noqa: E402

SOURCE = os.path.abspath(os.environ.get("WAVE_SOURCE", "."))
SANITIZED = os.environ.get("WAVE_SANITIZED") == "1"
# Where the inspector draws things (machine_window_layout.h): the colour grid,
# and the screen's copy beside it.
GRID_X, GRID_Y, CELL = 8, 26, 20
SCREEN_X, SCREEN_Y = 8 + 320 + 8, 26


@unittest.skipIf(SANITIZED, "the AddressSanitizer build refuses --blame")
class InspectorBlame(h.WindowTest):
    def setUp(self):
        self.xvfb = h.Xvfb(screen="3000x1200x24").__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.folder = tempfile.mkdtemp(prefix="inspector-blame-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))

    def hover(self, program, inspector, x, y, pattern):
        """The hover text said once the pointer is at (x, y) of the inspector."""
        self.xvfb.run("xdotool", "mousemove", "--window", str(inspector), str(x), str(y))
        deadline = time.monotonic() + 10
        while True:
            said = re.findall(r"inspector: hover: (.*%s.*)" % pattern, program.stderr())
            if said:
                return said[-1]
            self.assertLess(time.monotonic(), deadline, program.stderr())
            time.sleep(0.05)

    def test_hovering_names_the_writer(self):
        expected = routine_write_lines(os.path.join(SOURCE, "wave_demo", "wave.cpp"),
                                       "draw_cloned_frame")
        program = PtyProgram([DEMO, "--blame", "--verbose", "--window", "960x720"],
                             self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS)
        program.send(b"x")
        window = h.wait_window(self.xvfb, TITLE)
        for _ in range(10):
            h.send_key(self.xvfb, window, "plus")
        time.sleep(0.5)
        h.send_key(self.xvfb, window, "F9")
        inspector = h.wait_window(self.xvfb, "Inspector")
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(inspector))
        h.send_key(self.xvfb, inspector, "space")  # paused: the text stays as it is

        pixel = self.hover(program, inspector, SCREEN_X + 160, SCREEN_Y + 100,
                           r"\(160, 100\)")
        writer = re.search(r"written at refresh (\d+) by [^←]*draw_cloned_frame\(\) "
                           r"\(wave_demo/wave\.cpp:(\d+)\) ← .*main\(\)", pixel)
        self.assertIsNotNone(writer, pixel)
        self.assertIn(int(writer.group(2)), expected, pixel)
        self.assertGreater(int(writer.group(1)), 0, pixel)

        colour = self.hover(program, inspector, GRID_X + 5 * CELL + CELL // 2,
                            GRID_Y + CELL // 2, r"colour 5:")
        self.assertRegex(colour, r"written at refresh \d+ by gfx::set_pal\(.*\) \(pcx/set_pal\.cpp:\d+\)")

        self.xvfb.run("xdotool", "windowfocus", "--sync", str(inspector))
        h.send_key(self.xvfb, inspector, "space")
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(window))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(program.wait(30), 0, program.stderr())


if __name__ == "__main__":
    unittest.main()
