"""What the page tests share: headless chromium through chromedriver, a
folder served on localhost, waiting for a page's state, and frame hashes as
the web host makes them beside the headless machine's."""

import functools
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time

try:
    from PIL import Image
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:  # said by each test file that needs them
    webdriver = None


def frame_hash(rgb):
    """FNV-1a over each pixel's 6-bit R, G and B, as the web host hashes a frame."""
    h = 14695981039346656037
    for v in rgb:
        h = ((h ^ (v >> 2)) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def native_hashes(program, frames, keys, extra=()):
    """The hashes of `frames` as the headless machine presents them (its --shots
    PNGs); `keys`, a key script (or @FILE), or none. The run is given a second
    past the last frame's refresh, for the refreshes before its first frame.
    The page counts the frames of mode 13h only, so the text screen's shots
    (720 x 400) are passed over in the count."""
    folder = tempfile.mkdtemp(prefix="wave-program-shots-")
    try:
        subprocess.run([program, "--headless", "--frames", str(max(frames) + 70)] + (["--keys", keys] if keys else [])
                       + list(extra) + ["--shots", "every 1", folder],
                       check=True, timeout=60, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        out, shown = {}, 0
        for name in sorted(n for n in os.listdir(folder) if n.endswith(".png")):
            with Image.open(os.path.join(folder, name)) as image:
                if image.size != (320, 200):
                    continue
                shown += 1
                if shown in frames:
                    out[shown] = frame_hash(image.convert("RGB").tobytes())
        return out
    finally:
        shutil.rmtree(folder, True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def serve(test, folder):
    """`folder` on localhost for the length of `test`; its address."""
    handler = functools.partial(QuietHandler, directory=os.path.abspath(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    test.addCleanup(server.server_close)
    test.addCleanup(server.shutdown)
    return "http://127.0.0.1:%d/" % server.server_address[1]


def chromium(test, size="1024,800", flags=()):
    """Headless chromium for the length of `test`, with a profile of its own."""
    profile = tempfile.mkdtemp(prefix="wave-web-profile-")
    test.addCleanup(shutil.rmtree, profile, True)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                 "--window-size=" + size, "--user-data-dir=" + profile) + tuple(flags):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium's sandbox refuses root
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    test.addCleanup(driver.quit)
    return driver


def wait_for(test, timeout=30.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no %s within %.0f s" % (what, timeout))
        time.sleep(0.05)
