"""A program's page as ONE file (wave_add_program's <name>.html), opened by
headless chromium straight from disk (file://, nothing served, nothing beside
it): it runs the program, and the frames the program presents there are the
frames the headless machine presents, hash for hash.

    WAVE_SINGLE_PAGE=build/web/examples/fire/fire.html \
        WAVE_NATIVE_PROGRAM=build/release/docs/examples/fire/fire /usr/bin/python3 tests/web/test_program_page.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PAGE = os.environ.get("WAVE_SINGLE_PAGE", "fire.html")
NATIVE = os.environ.get("WAVE_NATIVE_PROGRAM", "fire")
# Frames compared: the first ones, where a late start would show, and one a
# second later, where any drift would have grown.
FRAMES = [1, 2, 3, 10, 35, 70, 71, 140]
SKIP = 77  # ctest: the page or the native program is not built

try:
    from PIL import Image
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:  # reported by the test itself
    webdriver = None


def frame_hash(rgb):
    """FNV-1a over each pixel's 6-bit R, G and B, as the web host hashes a frame."""
    h = 14695981039346656037
    for v in rgb:
        h = ((h ^ (v >> 2)) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def native_hashes(program, frames):
    """The hashes of `frames` as the headless machine presents them (its --shots PNGs)."""
    folder = tempfile.mkdtemp(prefix="wave-program-shots-")
    try:
        subprocess.run([program, "--headless", "--frames", str(max(frames)),
                        "--shots", ",".join(map(str, frames)), folder],
                       check=True, timeout=60, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        out = {}
        for frame in frames:
            with Image.open(os.path.join(folder, "frame-%06d.png" % frame)) as image:
                out[frame] = frame_hash(image.convert("RGB").tobytes())
        return out
    finally:
        shutil.rmtree(folder, True)


def wait_for(test, timeout=30.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no %s within %.0f s" % (what, timeout))
        time.sleep(0.05)


class SinglePage(unittest.TestCase):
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

    def test_the_file_opened_from_disk_shows_the_native_frames(self):
        # Alone in a folder of its own: anything it fetched beside it would be missing.
        folder = tempfile.mkdtemp(prefix="wave-single-page-")
        self.addCleanup(shutil.rmtree, folder, True)
        page = os.path.join(folder, os.path.basename(PAGE))
        shutil.copy(PAGE, page)
        self.driver.get("file://%s#frame-hashes=%d" % (page, max(FRAMES)))

        wait_for(lambda: not self.driver.execute_script("return document.getElementById('screen').hidden"),
                 what="the program's screen")
        text = wait_for(lambda: (lambda t: t if t.count("\n") >= max(FRAMES) else "")(
            self.driver.execute_script("return wavePage.frameHashes()")), what="%d frames" % max(FRAMES))
        page_hashes = {}
        for line in text.splitlines():
            frame, value = line.split()
            page_hashes[int(frame)] = int(value, 16)
        self.assertEqual(sorted(page_hashes), list(range(1, max(FRAMES) + 1)), "every frame once, in order")
        self.assertGreater(self.driver.execute_script("return wavePage.framesDrawn"), 0, "the canvas drew them")
        self.assertIsNone(self.driver.execute_script("return document.body.dataset.ended"), "still running")

        expected = native_hashes(NATIVE, FRAMES)
        self.assertGreater(len(set(expected.values())), 2, "the frames compared differ from each other")
        got = {frame: page_hashes[frame] for frame in FRAMES}
        self.assertEqual(["%d %016x" % item for item in sorted(got.items())],
                         ["%d %016x" % item for item in sorted(expected.items())])


if __name__ == "__main__":
    if webdriver is None:
        print("python3-selenium or python3-pil is missing: the page cannot be tested")
        sys.exit(SKIP)
    if not os.path.exists(PAGE) or not os.path.exists(NATIVE):
        print("%s or %s is not built (scripts/build-web.sh, scripts/build.sh): skipped" % (PAGE, NATIVE))
        sys.exit(SKIP)
    unittest.main()
