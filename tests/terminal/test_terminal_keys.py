"""Where the wave demo drawn in the terminal takes its keys from: the
terminal it draws in, also when standard input is something else; and with
no terminal to read keys from, it does not start.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \\
        /usr/bin/python3 tests/terminal/test_terminal_keys.py
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pty_program import PtyProgram  # noqa: E402
from terminal_screen import SYNC_END  # noqa: E402
from wave_demo_program import DEMO, INSTRUCTIONS, PICTURE  # noqa: E402

WAIT = 20  # seconds, generous for a loaded machine


class TerminalKeys(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="terminal-keys-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY") and not k.startswith("PC_")}
        self.env.update(TERM="xterm-256color", COLORTERM="truecolor")

    def test_keys_come_from_the_terminal_when_standard_input_is_not_one(self):
        with open(os.devnull, "rb") as nothing:
            # The pty is the controlling terminal: the banner's key too is typed on it.
            program = PtyProgram([DEMO, "--video", "terminal"], self.env, self.folder,
                                 controlling=True, stdin=nothing)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS, WAIT)
        program.send(b"x")
        program.read_until(SYNC_END, WAIT)
        program.send(b"+" * 20)
        program.read_until(lambda p: p.output.count(SYNC_END) >= 8, WAIT)
        program.send(b"\x1b")
        self.assertEqual(program.wait(WAIT), 0, program.stderr())
        self.assertEqual(program.stderr(), "")
        self.assertTrue(program.terminal_cooked())

    def test_the_banner_waits_for_the_terminal_unless_standard_input_types_its_key(self):
        # Where nothing can be typed on standard input (closed, /dev/null) the
        # banner's key comes from the terminal; a file's bytes are typed, as
        # they always were (the banner passes before it is shown), and the
        # picture's keys come from the terminal.
        typed = os.path.join(self.folder, "typed")
        with open(typed, "wb") as f:
            f.write(b"x")
        cases = [("/dev/null", os.devnull, "", True),
                 ("closed", os.devnull, "<&-", True),
                 ("a file", typed, "", False)]
        for name, stdin, redirect, waits in cases:
            with self.subTest(stdin=name), open(stdin, "rb") as given:
                program = PtyProgram(["/bin/sh", "-c", 'exec "$0" --video terminal ' + redirect, DEMO],
                                     self.env, self.folder, controlling=True, stdin=given)
                self.addCleanup(program.close)
                if waits:
                    program.read_until(INSTRUCTIONS, WAIT)
                    program.settle(0.5)
                    self.assertNotIn(SYNC_END, program.output, "the banner did not wait for its key")
                    program.send(b"x")
                program.read_until(SYNC_END, WAIT)
                program.send(b"\x1b")
                self.assertEqual(program.wait(WAIT), 0, program.stderr())
                self.assertEqual(program.stderr(), "")
                self.assertTrue(program.terminal_cooked())

    def test_with_no_terminal_for_keys_it_does_not_start(self):
        # Standard output a terminal, but nothing could ever send a key: it
        # would draw until killed.
        with open(os.devnull, "rb") as nothing:
            program = PtyProgram([DEMO], self.env, self.folder, stdin=nothing)
            self.addCleanup(program.close)
            self.assertEqual(program.wait(WAIT), 3)
        self.assertNotIn(INSTRUCTIONS, program.output)
        lines = program.stderr().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("no keys can reach it", lines[0])


if __name__ == "__main__":
    unittest.main()
