"""The ticker example (its own int 08h at 1 kHz and int 09h, drawn with the
BIOS's text in mode 13h) in every host: the window under Xvfb, the terminal
through a pty, and headless. One key script drives each; the frames each host
presents are the headless machine's, byte for byte, and two headless runs
agree.

    TICKER=build/release/tests/window/ticker /usr/bin/python3 test_ticker_hosts.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402

TICKER = os.environ.get("TICKER", "ticker")
TITLE = "Ticker"
# A key at refresh 70 (its scan code shown), another at 140, Esc ends it.
SCRIPT = "wait 70; key a; wait 70; key 7; wait 70; key Esc"
SHOTS = [1, 69, 72, 142, 200]


def shots(folder):
    """The PNG files of SHOTS as bytes, by frame."""
    return {n: open(os.path.join(folder, "frame-%06d.png" % n), "rb").read() for n in SHOTS}


class TickerHosts(h.WindowTest):
    folder_prefix = "ticker-hosts-"

    def run_headless(self, where):
        os.makedirs(where)
        done = subprocess.run([TICKER, "--headless", "--keys", SCRIPT,
                               "--shots", ",".join(map(str, SHOTS)), where],
                              capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return shots(where)

    def test_the_window_and_the_terminal_present_the_headless_frames(self):
        expected = self.run_headless(os.path.join(self.folder, "headless"))
        self.assertEqual(self.run_headless(os.path.join(self.folder, "again")), expected,
                         "two headless runs differ")
        self.assertNotEqual(expected[69], expected[72], "the key's scan code is not drawn")

        window_shots = os.path.join(self.folder, "window")
        os.makedirs(window_shots)
        program = PtyProgram([TICKER, "--video", "window", "--keys", SCRIPT,
                              "--shots", ",".join(map(str, SHOTS)), window_shots],
                             self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        h.wait_window(self.xvfb, TITLE, timeout=20)
        self.assertEqual(program.wait(60), 0, program.stderr())
        self.assertEqual(shots(window_shots), expected, "the window's frames")

        terminal_shots = os.path.join(self.folder, "terminal")
        os.makedirs(terminal_shots)
        env = dict(self.xvfb.env())
        env.pop("DISPLAY", None)
        program = PtyProgram([TICKER, "--video", "terminal", "--keys", SCRIPT,
                              "--shots", ",".join(map(str, SHOTS)), terminal_shots],
                             env, self.folder)
        self.addCleanup(program.close)
        self.assertEqual(program.wait(60), 0, program.stderr())
        self.assertEqual(shots(terminal_shots), expected, "the terminal's frames")


if __name__ == "__main__":
    unittest.main()
