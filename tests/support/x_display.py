"""A real X display for a real program of ours, as a user has it.

A private Xvfb server, xdotool for keys and window lookup, a window manager's
close request, ImageMagick's `import` for screenshots. Every wait has a
timeout; every server started is stopped again.

Standard library and PIL only, for Debian's /usr/bin/python3.
"""

import ctypes
import ctypes.util
import io
import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import Image

from pty_program import die_with_us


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
                preexec_fn=die_with_us)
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
    """Presses and releases `key` (an X keysym name: a, Escape, F12, Right ...).

    xdotool presses through the server (XTEST) while the window has the focus,
    and sends the release straight to the window once it has not: a key that
    moves the focus (F9 opening the inspector) is then left down on the server,
    whose auto-repeat presses it again in the new window 660 ms later. So the
    key is let go on the server too; SDL drops a release of a key it holds up."""
    xvfb.run("xdotool", "key", "--window", str(window), key)
    xvfb.run("xdotool", "keyup", key, check=False)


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


def window_title(xvfb, window):
    """The window's title as the window manager reads it (_NET_WM_NAME, UTF-8)."""
    out = xvfb.run("xprop", "-id", str(window), "-notype", "_NET_WM_NAME", check=False)
    text = out.decode("utf-8", errors="replace").strip()
    if "=" not in text:
        return None
    value = text.split("=", 1)[1].strip()
    return value[1:-1] if value.startswith('"') and value.endswith('"') else value


def wait_title(xvfb, window, wanted, timeout=10.0):
    """Waits until the window's title is `wanted` (a string, or a predicate on
    it); the last title seen."""
    ok = wanted if callable(wanted) else (lambda t: t == wanted)
    deadline = time.monotonic() + timeout
    title = window_title(xvfb, window)
    while not ok(title) and time.monotonic() < deadline:
        time.sleep(0.05)
        title = window_title(xvfb, window)
    return title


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
