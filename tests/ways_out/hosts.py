"""The wave demo run on each host for the ways-out table: in a real window
under a private Xvfb, drawn in a terminal (a pseudo-terminal that is its
controlling terminal), and headless. Each host starts a run that records,
presses the keys a user would, and offers the ways out it has; each checks
that the terminal is given back as that host should.

Standard library and PIL only, for Debian's /usr/bin/python3.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from terminal_screen import LEAVE_SCREEN, SYNC_END  # noqa: E402
from wave_demo_program import DEMO, INSTRUCTIONS, PICTURE, TITLE  # noqa: E402

WAIT = 20  # seconds, generous for a loaded machine
RECORDED = 200_000  # bytes recorded before the way out: some forty moving frames
MOVING = "key x; key + x20"  # the keys that start a moving wave, as a script


class Host(unittest.TestCase):
    """What every host shares: an empty folder with the picture, the signals."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ways-out-%s-" % self.host)
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, *args, esc_last=False, wait_recording=True):
        """A run of the demo with `args`, its wave moving and, when it records
        to a file of the folder, that recording well under way (unless not
        `wait_recording`). `esc_last`: the run will be ended by Esc (see esc)."""
        run = self.launch(args, esc_last)
        if "--record" in args and wait_recording:
            self.wait_for_recording(run, args[args.index("--record") + 1])
        return run

    def wait_for_recording(self, run, path):
        """Until the recording holds RECORDED bytes: it is written under a
        hidden temporary name beside its own until the run ends."""
        folder, name = os.path.split(path)
        if os.path.realpath(folder) != os.path.realpath(self.folder):
            return  # a device: nothing to watch
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            written = [os.path.getsize(self.path(f)) for f in os.listdir(self.folder)
                       if f.startswith("." + name + ".")]
            if written and max(written) >= RECORDED:
                break
            self.assertIsNone(run.proc.poll(), "ended while recording: %s" % run.stderr())
            run.read_some(0.02)
        else:
            self.fail("no %d bytes of %s within %d s" % (RECORDED, name, WAIT))

    # The ways out every host has.
    def ctrl_c(self, run):
        run.proc.send_signal(signal.SIGINT)

    def sigterm(self, run):
        run.proc.send_signal(signal.SIGTERM)

    def sighup(self, run):
        run.proc.send_signal(signal.SIGHUP)

    def sigkill(self, run):
        run.proc.kill()


class WindowHost(Host):
    """The demo in a real window; its console a pseudo-terminal."""

    host = "window"

    def setUp(self):
        super().setUp()
        self.xvfb = x_display.Xvfb().__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)

    def program(self, argv, **pty_args):
        program = PtyProgram(argv, self.xvfb.env(), self.folder, **pty_args)
        self.addCleanup(program.close)
        return program

    def launch(self, args, esc_last):
        run = self.program([DEMO, *args])
        run.read_until(INSTRUCTIONS, WAIT)
        run.send(b"x")
        for attempt in range(3):
            window = x_display.wait_window(self.xvfb, TITLE, WAIT)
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
        self.window = x_display.wait_window(self.xvfb, TITLE, WAIT)
        return run

    def run_alone(self, *args):
        return self.program([DEMO, *args])

    def shell(self, loop):
        return self.program(["/bin/bash", "-c", loop, DEMO], controlling=True)

    def until_shown(self, run):
        x_display.wait_window(self.xvfb, TITLE, WAIT)

    def given_back(self, run):
        self.assertTrue(run.terminal_cooked(), "the terminal was left raw")

    def esc(self, run):
        x_display.send_last_key(self.xvfb, self.window, "Escape")

    def close_window(self, run):
        x_display.close_window(self.xvfb, self.window)

    def kill_x_server(self, run):
        self.xvfb._proc.kill()
        self.xvfb._proc.wait(5)

    def kill_connection(self, run):
        self.xvfb.run("xdotool", "windowkill", str(self.window), check=False)

    def destroy_window(self, run):
        """By another client, as no window manager's close button does."""
        self.xvfb.run("xdotool", "windowclose", str(self.window), check=False)


class TerminalHost(Host):
    """The demo drawn in the terminal it was started from."""

    host = "terminal"

    def setUp(self):
        super().setUp()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY") and not k.startswith("PC_")}
        self.env.update(TERM="xterm-256color", COLORTERM="truecolor")

    def program(self, argv, **pty_args):
        program = PtyProgram(argv, self.env, self.folder, controlling=True, **pty_args)
        self.addCleanup(program.close)
        return program

    def launch(self, args, esc_last):
        run = self.program([DEMO, "--video", "terminal", *args])
        run.read_until(INSTRUCTIONS, WAIT)
        run.send(b"x")
        run.read_until(SYNC_END, WAIT)
        run.send(b"+" * 20)  # a moving wave: frames to record
        run.read_until(lambda p: p.output.count(SYNC_END) >= 8, WAIT)
        return run

    def run_alone(self, *args):
        return self.program([DEMO, "--video", "terminal", *args])

    def shell(self, loop):
        return self.program(["/bin/bash", "-c", loop.replace('"$0"', '"$0" --video terminal'), DEMO])

    def until_shown(self, run):
        run.read_until(SYNC_END, WAIT)

    def given_back(self, run):
        if run.master < 0:
            return  # hung up: no terminal to give back
        self.assertTrue(run.terminal_cooked(), "the terminal was left raw")
        if SYNC_END in run.output:  # it drew: the cursor and the screen are given back after
            self.assertIn(b"\x1b[?25h" + LEAVE_SCREEN, run.output[run.output.rfind(SYNC_END):],
                          "cursor and screen given back")

    def esc(self, run):
        run.send(b"\x1b")

    def ctrl_c(self, run):
        run.send(b"\x03")  # typed: the terminal sends SIGINT

    def hang_up(self, run):
        run.hang_up()


class HeadlessRun:
    """The demo run headless: standard input open and silent (a run that read
    it would hang), its output in pipes."""

    def __init__(self, argv, cwd, stdout=subprocess.PIPE):
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=stdout,
                                     stderr=subprocess.PIPE)
        self._stderr = None

    def read_some(self, timeout):
        time.sleep(timeout)  # the pipes hold what it prints meanwhile
        return 0

    def wait(self, timeout):
        _, err = self.proc.communicate(timeout=timeout)
        self._stderr = err.decode(errors="replace")
        return self.proc.returncode

    def stderr(self):
        return self._stderr if self._stderr is not None else "(still running)"

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.communicate()


class HeadlessHost(Host):
    """The demo without a display: keys come from the script alone."""

    host = "headless"

    def program(self, argv, **popen_args):
        run = HeadlessRun(argv, self.folder, **popen_args)
        self.addCleanup(run.close)
        return run

    def launch(self, args, esc_last):
        keys = MOVING + ("; key Esc" if esc_last else "")
        return self.program([DEMO, "--headless", "--keys", keys, *args])

    def start(self, *args, esc_last=False, wait_recording=True):
        if esc_last:  # it ends by itself: nothing to wait for
            return self.launch(args, esc_last)
        return super().start(*args, wait_recording=wait_recording)

    def run_alone(self, *args):
        return self.program([DEMO, "--headless", *args])

    def shell(self, loop):
        loop = loop.replace('"$0"', '"$0" --headless --keys "%s"' % MOVING)
        program = PtyProgram(["/bin/bash", "-c", loop, DEMO], dict(os.environ), self.folder,
                             controlling=True)
        self.addCleanup(program.close)
        return program

    def until_shown(self, run):
        pass  # the instructions printed: it runs

    def given_back(self, run):
        if isinstance(run, PtyProgram):
            self.assertTrue(run.terminal_cooked(), "the terminal was left raw")

    def esc(self, run):
        pass  # the key script presses it, last (start with esc_last)
