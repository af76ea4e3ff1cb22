"""Run a real program of ours in a real X window, as a user would.

A private Xvfb server, the program under a pseudo-terminal (its console),
xdotool for keys and window lookup, ImageMagick's `import` for screenshots, and
a comparison of a screenshot with the 320x200 frame the program must show,
sampled at the centre of each emulated pixel of the letterboxed 4:3 picture.
Every wait has a timeout; everything started is stopped again.

Standard library and PIL only, for Debian's /usr/bin/python3.
"""

import ctypes
import ctypes.util
import io
import os
import pty
import select
import signal
import subprocess
import tempfile
import termios
import shutil
import time
import unittest

from PIL import Image

FRAME_W, FRAME_H = 320, 200
_PR_SET_PDEATHSIG = 1


def _die_with_us():
    """preexec_fn: the child gets SIGKILL should this process die first (a test
    killed on its timeout), so no server or program outlives the test."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


# --- The X server -----------------------------------------------------------

class Xvfb:
    """A private X server on a free display; `with Xvfb() as x: x.display`."""

    def __init__(self, screen="1280x1024x24", timeout=15.0):
        self.screen = screen
        self.timeout = timeout
        self.display = None
        self._proc = None
        self._config = None

    def __enter__(self):
        # -displayfd: the server takes the first free display number itself and
        # writes it once it accepts connections, so there is no race for a
        # number and no guessing when it is up.
        read_end, write_end = os.pipe()
        try:
            self._proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_die_with_us)
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + self.timeout
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise RuntimeError("Xvfb did not start within %.0f s" % self.timeout)
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError("Xvfb exited with status %s" % self._proc.wait(5))
                number += chunk
            self.display = ":" + number.decode().strip()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        return self

    def __exit__(self, *exc):
        if self._config is not None:
            shutil.rmtree(self._config, True)
            self._config = None
        if self._proc is not None and self._proc.poll() is None:
            self._proc.terminate()
            try:
                self._proc.wait(5)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait(5)
        return False

    def env(self, **extra):
        """The environment for a client of this server, with a configuration
        folder of its own: what one program remembers (the window's size) does
        not reach the next test."""
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        if self._config is None:
            self._config = tempfile.mkdtemp(prefix="window-test-config-")
        env["XDG_CONFIG_HOME"] = self._config
        env.update(extra)
        return env

    def run(self, *args, timeout=10.0, check=True):
        """Runs an X client (xdotool, import ...) against this server; its stdout."""
        done = subprocess.run(list(args), env=self.env(), capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), done.returncode,
                                                      done.stderr.decode(errors="replace")))
        return done.stdout


class WindowTest(unittest.TestCase):
    """A test case with its own X server (self.xvfb) and an empty folder for
    the program to run in (self.folder), both gone after the test."""

    folder_prefix = "window-test-"

    def setUp(self):
        self.xvfb = Xvfb().__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.addCleanup(shutil.rmtree, self.folder, True)


# --- The program under a pseudo-terminal -------------------------------------

class PtyProgram:
    """A program whose standard input and output are a pseudo-terminal.

    Standard error goes to a file of its own, so diagnostics can be told apart
    from what the program prints.
    """

    def __init__(self, argv, env, cwd):
        self.output = b""
        self._stderr = tempfile.TemporaryFile()
        self.master, slave = pty.openpty()
        try:
            self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=self._stderr,
                                         env=env, cwd=cwd, start_new_session=True,
                                         preexec_fn=_die_with_us)
        finally:
            os.close(slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _read_some(self, timeout):
        if select.select([self.master], [], [], max(timeout, 0))[0]:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # EIO: every writer has gone
                chunk = b""
            self.output += chunk
            return bool(chunk)
        return False

    def read_until(self, text, timeout=10.0):
        """Waits until the program has printed `text` (bytes); all output so far."""
        deadline = time.monotonic() + timeout
        while text not in self.output:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r within %.0f s; printed %r, stderr %r"
                                     % (text, timeout, self.output, self.stderr()))
            if not self._read_some(min(left, 0.2)) and self.proc.poll() is not None:
                raise AssertionError("exited (%s) before printing %r; printed %r, stderr %r"
                                     % (self.proc.returncode, text, self.output, self.stderr()))
        return self.output

    def send(self, data):
        os.write(self.master, data)

    def wait(self, timeout=10.0):
        """The exit status; the program is killed (and the test fails) on a timeout."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait(5)
                raise AssertionError("did not exit within %.0f s; printed %r, stderr %r"
                                     % (timeout, self.output, self.stderr()))
            self._read_some(0.05)
        while self._read_some(0):
            pass
        return self.proc.returncode

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def pending_input(self):
        """Bytes typed at the terminal that nobody has read: a shell would take them."""
        import fcntl
        import struct
        slave = os.open(os.ptsname(self.master) if hasattr(os, "ptsname") else _ptsname(self.master),
                        os.O_RDWR | os.O_NOCTTY)
        try:
            return struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]
        finally:
            os.close(slave)

    def terminal_cooked(self):
        """Whether the program's terminal is in line mode with echo, as a shell
        expects it (the program keeps it raw while it runs)."""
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


def _ptsname(master):
    """The slave's path of a pseudo-terminal master (os.ptsname exists only for os.openpty's)."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.ptsname.restype = ctypes.c_char_p
    libc.ptsname.argtypes = [ctypes.c_int]
    return libc.ptsname(master).decode()


# --- Windows -----------------------------------------------------------------

def wait_window(xvfb, name, timeout=10.0):
    """The id of the first visible window named `name`, once it is mapped.

    xdotool walks the window tree; a window that goes away during the walk (a
    program starting up creates and drops windows of its own) ends the walk with
    BadWindow. That says nothing about the window looked for: search again."""
    deadline = time.monotonic() + timeout
    while True:
        args = ("xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % name)
        done = subprocess.run(list(args), env=xvfb.env(), capture_output=True,
                              timeout=max(deadline - time.monotonic(), 0.1))
        err = done.stderr.decode(errors="replace")
        if done.returncode == 0 and done.stdout.split():
            return int(done.stdout.split()[0])
        if "BadWindow" not in err or time.monotonic() >= deadline:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), done.returncode, err))


def window_visible(xvfb, name):
    out = xvfb.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name, check=False)
    return bool(out.split())


def send_key(xvfb, window, key):
    """Presses and releases `key` (an X keysym name: a, Escape, F12, Right ...)."""
    xvfb.run("xdotool", "key", "--window", str(window), key)


def send_last_key(xvfb, window, key, timeout=10.0):
    """Presses `key`, the key that ends the program. The program may destroy its
    window as soon as it sees the press, so the release is not sent to the
    window: once the window is gone (or after `timeout`), the key is let go on
    the server itself, so the next program in the same test does not find it
    held. A BadWindow from the press means the window is already gone."""
    xvfb.run("xdotool", "keydown", "--window", str(window), key, check=False)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and window_exists(xvfb, window):
        time.sleep(0.05)
    xvfb.run("xdotool", "keyup", key, check=False)


def window_exists(xvfb, window):
    return xvfb.run("xdotool", "getwindowname", str(window), check=False) != b""


def close_window(xvfb, window):
    """Asks the window to close as a window manager's close button does: a
    WM_DELETE_WINDOW message. (xdotool's windowclose destroys the window
    instead, which no user can do.)"""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]  # XEvent is 24 longs

    display = x11.XOpenDisplay(xvfb.display.encode())
    if not display:
        raise RuntimeError("cannot open display " + xvfb.display)
    try:
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def screenshot(xvfb, window):
    """The window's contents as an RGB PIL image."""
    png = xvfb.run("import", "-window", str(window), "png:-", timeout=15)
    return Image.open(io.BytesIO(png)).convert("RGB")


# --- Comparing with the emulated frame ---------------------------------------

def letterbox(width, height):
    """The largest centred 4:3 rectangle of a width x height window: (x, y, w, h)."""
    if width * 3 > height * 4:
        w = height * 4 // 3
        return (width - w) // 2, 0, w, height
    h = width * 3 // 4
    return 0, (height - h) // 2, width, h


def sample_cells(image, expected, tolerance=4, rect=None):
    """The share of emulated pixels whose cell centre in `image` shows the colour
    `expected` gives them (expected(x, y) -> (r, g, b) in 8-bit), each channel
    within `tolerance`; and the first few misses, for the failure message. The
    picture fills `rect` (x, y, w, h), by default the window's 4:3 letterbox."""
    x0, y0, w, h = rect or letterbox(*image.size)
    pixels = image.load()
    matched = 0
    misses = []
    for fy in range(FRAME_H):
        sy = y0 + int((fy + 0.5) * h / FRAME_H)
        for fx in range(FRAME_W):
            sx = x0 + int((fx + 0.5) * w / FRAME_W)
            want = expected(fx, fy)
            got = pixels[sx, sy]
            if all(abs(a - b) <= tolerance for a, b in zip(got, want)):
                matched += 1
            elif len(misses) < 5:
                misses.append(((fx, fy), want, got))
    return matched / float(FRAME_W * FRAME_H), misses


def integer_rect(width, height):
    """Where `--scaling integer` puts the picture: each emulated row the largest
    whole number of rows, the width 4/3 of the height, centred: (x, y, w, h)."""
    factor = max(1, min(height // FRAME_H, (3 * width + 1) // 800))
    w, h = (800 * factor + 1) // 3, FRAME_H * factor
    return (width - w) // 2, (height - h) // 2, w, h


def picture_box(image):
    """The bounding box (x, y, w, h) of the pixels that are not black."""
    left, top, right, bottom = image.point(lambda v: 255 if v > 2 else 0).getbbox()
    return left, top, right - left, bottom - top


def margin_colours(image):
    """The colours found in the bars left and right (or above and below) of the
    4:3 picture, sampled on a coarse grid; empty when the picture fills the window."""
    x0, y0, w, h = letterbox(*image.size)
    pixels = image.load()
    found = set()
    for y in range(0, image.size[1], 8):
        for x in range(0, image.size[0], 8):
            if not (x0 <= x < x0 + w and y0 <= y < y0 + h):
                found.add(pixels[x, y])
    return found


def wait_for_frame(xvfb, window, expected, timeout=15.0, share=0.995, rect=None):
    """Takes screenshots until one matches `expected` in at least `share` of the
    cells; returns the last (share, misses, image). `rect(width, height)` gives
    where the picture lies in a window of that size (default: the letterbox)."""
    deadline = time.monotonic() + timeout
    while True:
        image = screenshot(xvfb, window)
        got, misses = sample_cells(image, expected, rect=rect(*image.size) if rect else None)
        if got >= share or time.monotonic() > deadline:
            return got, misses, image
        time.sleep(0.1)


def expand_6_to_8(v):
    """A 6-bit DAC channel as the VGA's 8-bit output: bit replication."""
    return (v << 2) | (v >> 4)
