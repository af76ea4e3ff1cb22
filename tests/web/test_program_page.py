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

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from web_page import chromium, frame_hash, native_hashes, serve, wait_for, webdriver  # noqa: E402

if webdriver is not None:
    from selenium.webdriver.common.action_chains import ActionChains

PAGE = os.environ.get("WAVE_SINGLE_PAGE", "fire.html")
NATIVE = os.environ.get("WAVE_NATIVE_PROGRAM", "fire")
PAGE_FOLDER = os.environ.get("WAVE_PAGE_FOLDER", "")
DEMO_PAGE = os.environ.get("WAVE_DEMO_SINGLE_PAGE", "")
DEMO_NATIVE = os.environ.get("WAVE_DEMO_NATIVE", "")
TICKER_PAGE = os.environ.get("WAVE_TICKER_PAGE", "")
TICKER_NATIVE = os.environ.get("WAVE_TICKER_NATIVE", "")
# Frames compared: the first ones, where a late start would show, and one a
# second later, where any drift would have grown.
FRAMES = [1, 2, 3, 10, 35, 70, 71, 140]
SKIP = 77  # ctest: the page or the native program is not built


class ProgramPage(unittest.TestCase):
    def setUp(self):
        self.driver = chromium(self)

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
        return serve(self, folder) + "index.html"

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

    def test_the_tickers_page_counts_its_timer_and_keys_as_natively(self):
        # Its own 1 kHz timer and keyboard handlers (int 08h, 09h): the count
        # and the scan code it shows each frame are the headless machine's,
        # the keys given at their machine times by a script in the address.
        if not (TICKER_PAGE and os.path.exists(TICKER_PAGE) and os.path.exists(TICKER_NATIVE)):
            self.skipTest("the ticker's page or program is not built")
        script = "wait 10; key a; wait 20; key Space; wait 7.5ms; key Left; wait 30"
        frames = [1, 2, 10, 12, 15, 31, 33, 36, 40, 70, 100]
        self.driver.get("%s#keys=%s&frame-hashes=%d" % (self.served(TICKER_PAGE), script.replace(" ", "%20"),
                                                        max(frames)))
        text = wait_for(lambda: (lambda t: t if t.count("\n") >= max(frames) else "")(
            self.driver.execute_script("return wavePage.frameHashes()")), what="%d frames" % max(frames))
        got = {int(f): int(h, 16) for f, h in (line.split() for line in text.splitlines())}
        expected = native_hashes(TICKER_NATIVE, frames, script)
        self.assertGreaterEqual(len(set(expected.values())), len(frames) - 1, "each frame past the first shows a new count")
        self.assertEqual(["%d %016x" % (f, got[f]) for f in frames],
                         ["%d %016x" % (f, expected[f]) for f in frames])


if __name__ == "__main__":
    if webdriver is None:
        print("python3-selenium or python3-pil is missing: the page cannot be tested")
        sys.exit(SKIP)
    if not os.path.exists(PAGE) or not os.path.exists(NATIVE):
        print("%s or %s is not built (scripts/build-web.sh, scripts/build.sh): skipped" % (PAGE, NATIVE))
        sys.exit(SKIP)
    unittest.main()
