"""Every way out of the wave demo drawn in the terminal, on a pseudo-terminal
that is its controlling terminal (Ctrl+C typed is SIGINT, a closed terminal
SIGHUP): each file the run writes is complete and valid afterwards, or named
as not written and the exit status says so; the terminal is given back; a
shell loop stops on Ctrl+C; keys come from the terminal when standard input
is not one.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \\
        /usr/bin/python3 tests/terminal/test_terminal_ways_out.py
"""

import os
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pty_terminal as t  # noqa: E402
from run_files import gif_problem, trace_problem  # noqa: E402

DEMO = os.path.abspath(os.environ.get("WAVE_DEMO", "wave_demo"))
PICTURE = os.environ.get("WAVE_PICTURE", "classifi.pcx")
INSTRUCTIONS = b"PREMERE (+) o (-) per incrementare o decrementare la velocita."
WAIT = 20  # seconds, generous for a loaded machine


class TerminalWaysOut(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="terminal-ways-out-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY") and not k.startswith("PC_")}
        self.env.update(TERM="xterm-256color", COLORTERM="truecolor")

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, *args, **pty_args):
        program = t.PtyProgram([DEMO, "--video", "terminal", *args], self.env, self.folder,
                               controlling=True, **pty_args)
        self.addCleanup(program.close)
        program.read_until(lambda p: INSTRUCTIONS in p.output, WAIT)
        program.send(b"x")
        program.read_until(lambda p: t.SYNC_END in p.output, WAIT)
        program.send(b"+" * 20)  # a moving wave: frames to record
        program.read_until(lambda p: p.output.count(t.SYNC_END) >= 8, WAIT)
        return program

    def test_every_way_out_finishes_each_file(self):
        ways = [("Esc", lambda p: p.send(b"\x1b"), 0),
                ("Ctrl+C", lambda p: p.send(b"\x03"), -signal.SIGINT),
                ("SIGTERM", lambda p: os.kill(p.proc.pid, signal.SIGTERM), -signal.SIGTERM),
                ("SIGHUP", lambda p: os.kill(p.proc.pid, signal.SIGHUP), -signal.SIGHUP),
                ("terminal hung up", lambda p: p.hang_up(), -signal.SIGHUP)]
        for name, way, status in ways:
            with self.subTest(way=name):
                gif, trace = self.path(name + ".gif"), self.path(name + ".txt")
                program = self.start("--record", gif, "--trace", trace)
                way(program)
                self.assertEqual(program.wait(WAIT), status, program.stderr())
                self.assertIsNone(gif_problem(gif))
                self.assertIsNone(trace_problem(trace))
                self.assertIn("wave_demo: recording saved to %s\n" % gif, program.stderr())
                if program.master >= 0:
                    self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def test_a_write_error_names_the_file_and_the_status_says_so(self):
        for broken, whole in (("--record", "--trace"), ("--trace", "--record")):
            with self.subTest(broken=broken):
                kept = self.path("kept.gif" if whole == "--record" else "kept.txt")
                program = self.start(broken, "/dev/full", whole, kept)
                program.send(b"\x1b")
                self.assertEqual(program.wait(WAIT), 5, program.stderr())
                said = [line for line in program.stderr().splitlines() if "/dev/full" in line]
                self.assertEqual(len(said), 1, program.stderr())
                self.assertTrue(said[0].startswith("wave_demo: "), said)
                check = gif_problem if whole == "--record" else trace_problem
                self.assertIsNone(check(kept))
                self.assertTrue(program.terminal_cooked())

    def test_the_key_script_and_the_end_conditions_work_in_the_terminal(self):
        # The same options as headless and the window: --keys, --frames, --seconds, --unpaced.
        gif = self.path("scripted.gif")
        cases = [("--keys", "key x; wait 35; key + x20; wait 35; key Esc"),
                 ("--keys", "key x; key + x20", "--frames", "40"),
                 ("--keys", "key x; key + x20", "--seconds", "1.5", "--unpaced")]
        for args in cases:
            with self.subTest(args=args):
                program = t.PtyProgram([DEMO, "--video", "terminal", "--record", gif, *args],
                                       self.env, self.folder, controlling=True)
                self.addCleanup(program.close)
                self.assertEqual(program.wait(WAIT), 0, program.stderr())
                self.assertEqual(program.stderr(), "wave_demo: recording saved to %s\n" % gif)
                self.assertIsNone(gif_problem(gif))
                self.assertTrue(program.terminal_cooked())

    def test_ctrl_c_ends_a_shell_loop_and_the_terminal_is_given_back(self):
        loop = 'for i in 1 2; do "$0" --video terminal; echo next-run; done'
        program = t.PtyProgram(["/bin/bash", "-c", loop, DEMO], self.env, self.folder,
                               controlling=True)
        self.addCleanup(program.close)
        program.read_until(lambda p: INSTRUCTIONS in p.output, WAIT)
        program.send(b"x")
        program.read_until(lambda p: t.SYNC_END in p.output, WAIT)
        program.send(b"\x03")
        self.assertIn(program.wait(WAIT), (-signal.SIGINT, 128 + signal.SIGINT))
        self.assertNotIn(b"next-run", program.output, "the loop went on after Ctrl+C")
        self.assertEqual(program.output.count(INSTRUCTIONS), 1)
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def test_keys_come_from_the_terminal_when_standard_input_is_not_one(self):
        with open(os.devnull, "rb") as nothing:
            program = self.start(stdin=nothing)  # the banner's key too is typed on the terminal
        program.send(b"\x1b")
        self.assertEqual(program.wait(WAIT), 0, program.stderr())
        self.assertEqual(program.stderr(), "")
        self.assertTrue(program.terminal_cooked())

    def test_the_banner_waits_for_the_terminal_unless_standard_input_types_its_key(self):
        # Where nothing can be typed on standard input (closed, /dev/null) the
        # banner's key comes from the terminal; a file's bytes are typed, as
        # they always were, and the picture's keys come from the terminal.
        typed = self.path("typed")
        with open(typed, "wb") as f:
            f.write(b"x")
        cases = [("/dev/null", os.devnull, "", True),
                 ("closed", os.devnull, "<&-", True),
                 ("a file", typed, "", False)]
        for name, stdin, redirect, waits in cases:
            with self.subTest(stdin=name), open(stdin, "rb") as given:
                program = t.PtyProgram(["/bin/sh", "-c", 'exec "$0" --video terminal ' + redirect, DEMO],
                                       self.env, self.folder, controlling=True, stdin=given)
                self.addCleanup(program.close)
                program.read_until(lambda p: INSTRUCTIONS in p.output, WAIT)
                if waits:
                    program.settle(0.5)
                    self.assertFalse(t.SYNC_END in program.output, "the banner did not wait for its key")
                    program.send(b"x")
                program.read_until(lambda p: t.SYNC_END in p.output, WAIT)
                program.send(b"\x1b")
                self.assertEqual(program.wait(WAIT), 0, program.stderr())
                self.assertEqual(program.stderr(), "")
                self.assertTrue(program.terminal_cooked())

    def test_with_no_terminal_for_keys_it_does_not_start(self):
        # Standard output a terminal, but nothing could ever send a key: it
        # would draw until killed.
        with open(os.devnull, "rb") as nothing:
            program = t.PtyProgram([DEMO], self.env, self.folder, stdin=nothing)
            self.addCleanup(program.close)
            self.assertEqual(program.wait(WAIT), 3)
        self.assertNotIn(INSTRUCTIONS, program.output)
        lines = program.stderr().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("no keys can reach it", lines[0])


if __name__ == "__main__":
    unittest.main()
