"""A program's pages as wave_add_program makes them, in headless chromium:
its ONE file (<name>.html) opened straight from disk (file://, nothing served,
nothing beside it), and its page folder served on localhost. Each runs the
program, and the frames the program presents there are the frames the
headless machine presents, hash for hash.

    WAVE_SINGLE_PAGE=build/web/examples/fire/fire.html \
        WAVE_NATIVE_PROGRAM=build/release/docs/examples/fire/fire /usr/bin/python3 tests/web/test_program_page.py

The fire's page folder (WAVE_PAGE_FOLDER) and the demo's single file, whose
picture travels inside it (WAVE_DEMO_SINGLE_PAGE, WAVE_DEMO_NATIVE), are
checked too where given.
"""

import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PAGE = os.environ.get("WAVE_SINGLE_PAGE", "fire.html")
NATIVE = os.environ.get("WAVE_NATIVE_PROGRAM", "fire")
PAGE_FOLDER = os.environ.get("WAVE_PAGE_FOLDER", "")
DEMO_PAGE = os.environ.get("WAVE_DEMO_SINGLE_PAGE", "")
DEMO_NATIVE = os.environ.get("WAVE_DEMO_NATIVE", "")
# Frames compared: the first ones, where a late start would show, and one a
# second later, where any drift would have grown.
FRAMES = [1, 2, 3, 10, 35, 70, 71, 140]
SKIP = 77  # ctest: the page or the native program is not built

try:
    from PIL import Image
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
except ImportError:  # reported by the test itself
    webdriver = None


def frame_hash(rgb):
    """FNV-1a over each pixel's 6-bit R, G and B, as the web host hashes a frame."""
    h = 14695981039346656037
    for v in rgb:
        h = ((h ^ (v >> 2)) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def native_hashes(program, frames, keys):
    """The hashes of `frames` as the headless machine presents them (its --shots
    PNGs); `keys`, a key script, or none. The page hashes the frames of mode
    13h, so the text screen's shots (720 x 400) are passed over in the count."""
    folder = tempfile.mkdtemp(prefix="wave-program-shots-")
    try:
        subprocess.run([program, "--headless", "--frames", str(max(frames))] + (["--keys", keys] if keys else [])
                       + ["--shots", "every 1", folder],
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


def wait_for(test, timeout=30.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no %s within %.0f s" % (what, timeout))
        time.sleep(0.05)


class ProgramPage(unittest.TestCase):
    def setUp(self):
        profile = tempfile.mkdtemp(prefix="wave-web-profile-")
        self.addCleanup(shutil.rmtree, profile, True)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                     "--window-size=1024,800", "--user-data-dir=" + profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # chromium's sandbox refuses root
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.addCleanup(self.driver.quit)

    def alone_on_disk(self, page):
        """The page copied into a folder of its own, as a file:// address:
        anything it fetched beside it would be missing."""
        folder = tempfile.mkdtemp(prefix="wave-single-page-")
        self.addCleanup(shutil.rmtree, folder, True)
        copy = os.path.join(folder, os.path.basename(page))
        shutil.copy(page, copy)
        return "file://" + copy

    def served(self, folder):
        """The page folder on localhost, as its index's address."""
        handler = functools.partial(QuietHandler, directory=os.path.abspath(folder))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://127.0.0.1:%d/index.html" % server.server_address[1]

    def page_hashes(self, url, start_key):
        """The page's hashes of its first max(FRAMES) frames; `start_key`, when
        given, is typed once the program's text is shown."""
        script = self.driver.execute_script
        self.driver.get("%s#frame-hashes=%d" % (url, max(FRAMES)))
        if start_key:
            wait_for(lambda: script("return document.getElementById('console').textContent"), what="the text")
            ActionChains(self.driver).send_keys(start_key).perform()
        wait_for(lambda: not script("return document.getElementById('screen').hidden"), what="the program's screen")
        text = wait_for(lambda: (lambda t: t if t.count("\n") >= max(FRAMES) else "")(
            script("return wavePage.frameHashes()")), what="%d frames" % max(FRAMES))
        out = {}
        for line in text.splitlines():
            frame, value = line.split()
            out[int(frame)] = int(value, 16)
        self.assertEqual(sorted(out), list(range(1, max(FRAMES) + 1)), "every frame once, in order")
        self.assertGreater(script("return wavePage.framesDrawn"), 0, "the canvas drew them")
        self.assertIsNone(script("return document.body.dataset.ended"), "still running")
        return out

    def test_the_pages_opened_from_disk_and_served_show_the_native_frames(self):
        # what, the page's address, the native program, what starts it (a key), frames that must differ
        cases = [("the fire's single file from disk", lambda: self.alone_on_disk(PAGE), NATIVE, "", 3)]
        if PAGE_FOLDER:
            cases.append(("the fire's page folder served", lambda: self.served(PAGE_FOLDER), NATIVE, "", 3))
        if DEMO_PAGE:
            # Its picture inside the file: the still frame is the picture, never a blank screen.
            cases.append(("the demo's single file from disk", lambda: self.alone_on_disk(DEMO_PAGE),
                          DEMO_NATIVE, "x", 1))
        for what, url, native, key, differing in cases:
            with self.subTest(what):
                got = self.page_hashes(url(), key)
                expected = native_hashes(native, FRAMES, "key " + key if key else "")
                self.assertGreaterEqual(len(set(expected.values())), differing, "the frames compared")
                blank = frame_hash(bytes(320 * 200 * 3))
                self.assertNotEqual(set(expected.values()), {blank}, "frames of nothing prove nothing")
                self.assertEqual(["%d %016x" % (f, got[f]) for f in FRAMES],
                                 ["%d %016x" % (f, expected[f]) for f in FRAMES], what)


if __name__ == "__main__":
    if webdriver is None:
        print("python3-selenium or python3-pil is missing: the page cannot be tested")
        sys.exit(SKIP)
    if not os.path.exists(PAGE) or not os.path.exists(NATIVE):
        print("%s or %s is not built (scripts/build-web.sh, scripts/build.sh): skipped" % (PAGE, NATIVE))
        sys.exit(SKIP)
    unittest.main()
