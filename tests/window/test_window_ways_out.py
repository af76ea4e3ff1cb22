"""Every way out of the wave demo in a real window under Xvfb: each file the
run writes is complete and valid afterwards, or named as not written and the
exit status says so; the terminal is given back; a shell loop stops on Ctrl+C.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \\
        /usr/bin/python3 tests/window/test_window_ways_out.py
"""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "terminal"))
import xvfb_harness as h  # noqa: E402
import pty_terminal  # noqa: E402
from run_files import gif_problem, trace_problem  # noqa: E402

DEMO = os.path.abspath(os.environ.get("WAVE_DEMO", "wave_demo"))
PICTURE = os.environ.get("WAVE_PICTURE", "classifi.pcx")
TITLE = "Wave demo"
INSTRUCTIONS = b"PREMERE (+) o (-) per incrementare o decrementare la velocita."
WAIT = 20  # seconds, generous for a loaded machine


def kill_x_server(test, program, window):
    test.xvfb._proc.kill()
    test.xvfb._proc.wait(5)


WAYS = {
    "esc": (lambda t, p, w: h.send_last_key(t.xvfb, w, "Escape"), 0, True),
    "window_closed": (lambda t, p, w: h.close_window(t.xvfb, w), 0, True),
    "ctrl_c": (lambda t, p, w: os.kill(p.proc.pid, signal.SIGINT), -signal.SIGINT, True),
    "sigterm": (lambda t, p, w: os.kill(p.proc.pid, signal.SIGTERM), -signal.SIGTERM, True),
    "sighup": (lambda t, p, w: os.kill(p.proc.pid, signal.SIGHUP), -signal.SIGHUP, True),
    # The X server gone, our connection cut, our window destroyed by another client.
    "x_server_killed": (kill_x_server, 4, False),
    "connection_killed": (lambda t, p, w: t.xvfb.run("xdotool", "windowkill", str(w), check=False), 4, False),
    "window_destroyed": (lambda t, p, w: t.xvfb.run("xdotool", "windowclose", str(w), check=False), 4, False),
}


class WindowWaysOut(h.WindowTest):
    folder_prefix = "window-ways-out-"

    def setUp(self):
        super().setUp()
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, *args):
        program = h.PtyProgram([DEMO, *args], self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS, WAIT)
        program.send(b"x")
        # A moving wave: frames to record.
        for attempt in range(3):
            window = h.wait_window(self.xvfb, TITLE, WAIT)
            try:
                self.xvfb.run("xdotool", "key", "--window", str(window), "--delay", "20",
                              *["plus"] * 20, timeout=WAIT)
                break
            except RuntimeError as e:
                # The window the search found was replaced as the renderer
                # started (a window of another kind): find it again.
                if "BadWindow" not in str(e) or attempt == 2:
                    raise
        time.sleep(0.3)
        return program, h.wait_window(self.xvfb, TITLE, WAIT)

    def way_out(self, name):
        way, status, saved = WAYS[name]
        gif, trace = self.path("run.gif"), self.path("run.txt")
        program, window = self.start("--record", gif, "--trace", trace)
        way(self, program, window)
        self.assertEqual(program.wait(WAIT), status, program.stderr())
        self.assertIsNone(gif_problem(gif))
        self.assertIsNone(trace_problem(trace))
        if saved:
            self.assertIn("wave_demo: recording saved to %s\n" % gif, program.stderr())
        else:
            lines = program.stderr().splitlines()
            self.assertTrue(lines[-1].startswith("wave_demo: the "), lines)  # what happened, last
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def test_esc(self):
        self.way_out("esc")

    def test_window_closed(self):
        self.way_out("window_closed")

    def test_ctrl_c(self):
        self.way_out("ctrl_c")

    def test_sigterm(self):
        self.way_out("sigterm")

    def test_sighup(self):
        self.way_out("sighup")

    def test_x_server_killed(self):
        self.way_out("x_server_killed")

    def test_connection_killed(self):
        self.way_out("connection_killed")

    def test_window_destroyed(self):
        self.way_out("window_destroyed")

    def test_a_write_error_names_the_file_and_the_status_says_so(self):
        for broken, whole in (("--record", "--trace"), ("--trace", "--record")):
            with self.subTest(broken=broken):
                kept = self.path("kept.gif" if whole == "--record" else "kept.txt")
                program, window = self.start(broken, "/dev/full", whole, kept)
                h.send_last_key(self.xvfb, window, "Escape")
                self.assertEqual(program.wait(WAIT), 5, program.stderr())
                said = [line for line in program.stderr().splitlines() if "/dev/full" in line]
                self.assertEqual(len(said), 1, program.stderr())
                self.assertTrue(said[0].startswith("wave_demo: "), said)
                check = gif_problem if whole == "--record" else trace_problem
                self.assertIsNone(check(kept))
                self.assertTrue(program.terminal_cooked())

    def test_the_key_script_and_the_end_conditions_work_in_the_window(self):
        # The same options as headless: --keys, --frames, --seconds, --unpaced.
        gif = self.path("scripted.gif")
        cases = [(("--keys", "key x; wait 35; key + x20; wait 35; key Esc"), 0),
                 (("--keys", "key x; key + x20", "--frames", "40"), 0),
                 (("--keys", "key x; key + x20", "--seconds", "1.5", "--unpaced"), 0)]
        for args, status in cases:
            with self.subTest(args=args):
                program = h.PtyProgram([DEMO, "--record", gif, *args], self.xvfb.env(), self.folder)
                self.addCleanup(program.close)
                self.assertEqual(program.wait(WAIT), status, program.stderr())
                self.assertEqual(program.stderr(), "wave_demo: recording saved to %s\n" % gif)
                self.assertIsNone(gif_problem(gif))
                self.assertTrue(program.terminal_cooked())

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

    def test_ctrl_c_ends_a_shell_loop_and_the_terminal_is_given_back(self):
        loop = 'for i in 1 2; do "$0"; echo next-run; done'
        shell = pty_terminal.PtyProgram(["/bin/bash", "-c", loop, DEMO], self.xvfb.env(),
                                        self.folder, controlling=True)
        self.addCleanup(shell.close)
        shell.read_until(lambda p: INSTRUCTIONS in p.output, WAIT)
        shell.send(b"x")
        h.wait_window(self.xvfb, TITLE, WAIT)
        shell.send(b"\x03")  # typed in the terminal: SIGINT to the shell and the demo
        self.assertIn(shell.wait(WAIT), (-signal.SIGINT, 128 + signal.SIGINT))
        self.assertNotIn(b"next-run", shell.output, "the loop went on after Ctrl+C")
        self.assertEqual(shell.output.count(INSTRUCTIONS), 1)
        self.assertTrue(shell.terminal_cooked(), "the terminal was left raw")


if __name__ == "__main__":
    unittest.main()
