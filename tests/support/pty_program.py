"""A program of ours on a pseudo-terminal of a given size, as a user's
terminal runs it: keys typed, what it prints read back (and kept by a small
terminal, self.screen), standard error in a file of its own so diagnostics can
be told apart from what the program prints. Every wait has a timeout; the
program never outlives the test.

Standard library only, for Debian's /usr/bin/python3.
"""

import ctypes
import ctypes.util
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import tempfile
import termios
import time

from terminal_screen import READY, STATUS_REPORT, Screen

_PR_SET_PDEATHSIG = 1


def die_with_us():
    """preexec_fn: the child gets SIGKILL should this process die first (a test
    killed on its timeout), so no server or program outlives the test."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _child_setup(controlling_fd, then):
    """preexec_fn: die_with_us; with a `controlling_fd`, the pty on it becomes
    the session's controlling terminal, as a terminal emulator's shell has it:
    Ctrl+C typed is SIGINT, a closed terminal is SIGHUP, /dev/tty opens it;
    then `then` (limits of the test's own)."""
    def setup():
        die_with_us()
        if controlling_fd is not None:
            fcntl.ioctl(controlling_fd, termios.TIOCSCTTY, 0)
        if then is not None:
            then()
    return setup


def _ptsname(master):
    """The slave's path of a pseudo-terminal master (os.ptsname exists only for os.openpty's)."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.ptsname.restype = ctypes.c_char_p
    libc.ptsname.argtypes = [ctypes.c_int]
    return libc.ptsname(master).decode()


class PtyProgram:
    """A program on a terminal of `cols` x `rows`; standard error to a file.

    `controlling`: the pty is the program's controlling terminal (see
    _child_setup); `stdin`: standard input other than the pty;
    `stdout_to_pty=False`: standard output is a pipe (self.proc.stdout);
    `keep_output=False`: what it prints is only counted (self.received) and its
    status reports answered, for a terminal too large to keep cell by cell;
    `preexec`: run in the child before the program, after the rest."""

    def __init__(self, argv, env, cwd, cols=80, rows=30, stdout_to_pty=True, controlling=False,
                 stdin=None, keep_output=True, preexec=None):
        self.output = b""
        self.received = 0
        self.screen = Screen(cols, rows) if keep_output else None
        self._stderr = tempfile.TemporaryFile()
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        out = slave if stdout_to_pty else subprocess.PIPE
        controlling_fd = (0 if stdin is None else 1) if controlling else None
        try:
            self.proc = subprocess.Popen(argv, stdin=slave if stdin is None else stdin, stdout=out,
                                         stderr=self._stderr, env=env, cwd=cwd, start_new_session=True,
                                         preexec_fn=_child_setup(controlling_fd, preexec))
        finally:
            os.close(slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def read_some(self, timeout, limit=65536):
        """Reads what has come within `timeout` s, at most `limit` bytes; how many."""
        if self.master < 0:
            time.sleep(max(timeout, 0))
            return 0
        if select.select([self.master], [], [], max(timeout, 0))[0]:
            try:
                chunk = os.read(self.master, limit)
            except OSError:  # EIO: every writer has gone
                chunk = b""
            self.received += len(chunk)
            if self.screen is None:
                if STATUS_REPORT in chunk:
                    os.write(self.master, READY)
            else:
                self.output += chunk
                self.screen.feed(chunk)
                self.answer()
            return len(chunk)
        return 0

    def answer(self):
        """Sends the program what the terminal says back to what it read."""
        for reply in self.screen.answers:
            os.write(self.master, reply)
        self.screen.answers.clear()

    def read_until(self, until, timeout=10.0):
        """Reads until the program has printed `until` (bytes), or until
        until(self) holds; all output so far."""
        test = until if callable(until) else lambda p: until in p.output
        deadline = time.monotonic() + timeout
        while not test(self):
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("%s not within %.0f s; printed %r..., stderr %r"
                                     % (_what(until), timeout, self.output[-600:], self.stderr()))
            if not self.read_some(min(left, 0.1)) and self.proc.poll() is not None:
                raise AssertionError("exited (%s) before %s; printed %r..., stderr %r"
                                     % (self.proc.returncode, _what(until), self.output[-600:],
                                        self.stderr()))
        return self.output

    def settle(self, quiet=0.3, timeout=10.0):
        """Reads until nothing has come for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.read_some(quiet):
                return

    def send(self, data):
        os.write(self.master, data)

    def wait_stopped(self, timeout=10.0):
        """Waits until the program is stopped, as a shell sees it (Ctrl+Z) before it
        offers `fg`: the terminal is given back just before the stop itself."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open("/proc/%d/stat" % self.proc.pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "T":
                    return
            time.sleep(0.01)
        raise AssertionError("not stopped within %.0f s" % timeout)

    def hang_up(self):
        """Closes the terminal, as a closed terminal emulator does."""
        os.close(self.master)
        self.master = -1

    def resize(self, cols, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.screen = Screen(cols, rows) if self.screen is not None else None
        os.killpg(self.proc.pid, signal.SIGWINCH)

    def wait(self, timeout=10.0):
        """The exit status; the program is killed (and the test fails) on a timeout."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait(5)
                raise AssertionError("did not exit within %.0f s; printed %r..., stderr %r"
                                     % (timeout, self.output[-600:], self.stderr()))
            self.read_some(0.05)
        while self.read_some(0):
            pass
        return self.proc.returncode

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def pending_input(self):
        """Bytes typed at the terminal that nobody has read: a shell would take them."""
        slave = os.open(_ptsname(self.master), os.O_RDWR | os.O_NOCTTY)
        try:
            return struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]
        finally:
            os.close(slave)

    def terminal_cooked(self):
        """Whether the terminal is in line mode with echo, as a shell expects it
        (the program keeps it raw while it runs)."""
        cooked = termios.ICANON | termios.ECHO
        return termios.tcgetattr(self.master)[3] & cooked == cooked

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(5)
        if self.master >= 0:
            os.close(self.master)
            self.master = -1
        self._stderr.close()


def _what(until):
    return "the wait" if callable(until) else repr(until)
