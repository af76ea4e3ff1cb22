"""Runs in the demo's page (served, headless chromium) as key scripts: a
script in the address (compressed or plain) or dropped as a .keys file is
played on machine time as natively, frame for frame; the keys of a run
typed in the page, saved, replay natively to the page's frames; an
expectation the page's run does not meet is said on its status line.

    WAVE_WEB_PAGE=build/web/page WAVE_DEMO_NATIVE=build/release/wave_demo/wave_demo \\
        /usr/bin/python3 tests/web/test_page_runs.py
"""

import base64
import os
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from web_page import chromium, native_hashes, serve, wait_for, webdriver  # noqa: E402

if webdriver is not None:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys

PAGES = os.environ.get("WAVE_WEB_PAGE", "build/web/page")
NATIVE = os.environ.get("WAVE_DEMO_NATIVE", "build/release/wave_demo/wave_demo")
SKIP = 77
# The start, the wave growing by + and shrinking by -, with waits that are
# not whole refreshes: any key a refresh late would show in the frames.
SCRIPT = "key Space\nwait 20\nkey + x24\nwait 7.5ms\nkey - x6\nwait 30\n"
FRAMES = [1, 2, 20, 40, 60, 61, 80, 95, 100, 110, 120, 140]


def compressed(text):
    """deflate-raw then base64url, as the page's address carries a script."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw = packer.compress(text.encode()) + packer.flush()
    return base64.urlsafe_b64encode(raw).decode().rstrip("=")


def uncompressed(value):
    return zlib.decompress(base64.urlsafe_b64decode(value + "=" * (-len(value) % 4)), -15).decode()


class PageRuns(unittest.TestCase):
    def setUp(self):
        self.driver = chromium(self)
        self.page = serve(self, PAGES) + "index.html"
        self.js = self.driver.execute_script

    def hashes(self, count):
        """The page's hashes of its first `count` frames, once it has them."""
        text = wait_for(lambda: (lambda t: t if t.count("\n") >= count else "")(
            self.js("return wavePage.frameHashes()")), timeout=60, what="%d frames" % count)
        return {int(f): int(h, 16) for f, h in (line.split() for line in text.splitlines())}

    def assert_native_frames(self, got, keys, frames, what):
        expected = native_hashes(NATIVE, frames, keys)
        self.assertGreaterEqual(len(set(expected.values())), 4, "the frames compared differ")
        self.assertEqual(["%d %016x" % (f, got[f]) for f in frames],
                         ["%d %016x" % (f, expected[f]) for f in frames], what)

    def test_a_script_in_the_address_or_dropped_plays_as_natively(self):
        # how the script reaches the page, and what to do once it is open
        def dropped():
            self.driver.get(self.page + "#frame-hashes=%d" % max(FRAMES))
            wait_for(lambda: self.js("return document.body.dataset.ended === undefined && "
                                     "document.getElementById('console').textContent"), what="the text")
            self.js("""const t = new DataTransfer();
                       t.items.add(new File([arguments[0]], 'run.keys', {type: 'text/plain'}));
                       document.dispatchEvent(new DragEvent('drop', {dataTransfer: t}));""", SCRIPT)
            # The page opens again with the script in its address, compressed.
            wait_for(lambda: self.js("return location.hash.startsWith('#keys=')"), what="the new address")
            value = self.js("return /keys=([^&]*)/.exec(location.hash)[1]")
            self.assertEqual(uncompressed(value), SCRIPT, "the address carries the dropped script")
            self.assertIn("frame-hashes=%d" % max(FRAMES), self.js("return location.hash"))

        cases = [
            ("compressed in the address", lambda: self.driver.get(
                self.page + "#keys=%s&frame-hashes=%d" % (compressed(SCRIPT), max(FRAMES)))),
            ("plain in the address", lambda: self.driver.get(
                self.page + "#keys=%s&frame-hashes=%d" % (SCRIPT.replace("\n", ";").replace(" ", "%20")
                                                          .replace("+", "%2B"), max(FRAMES)))),
            ("dropped as a .keys file", dropped),
        ]
        for what, open_page in cases:
            with self.subTest(what):
                open_page()
                got = self.hashes(max(FRAMES))
                self.assert_native_frames(got, SCRIPT.replace("\n", ";"), FRAMES, what)
                self.assertIn("playing the key script", self.js("return document.getElementById('status').textContent"))

    def test_keys_typed_in_the_page_and_saved_replay_natively_to_its_frames(self):
        count = 200  # compared; the page runs on past them before the keys are saved
        self.driver.get(self.page + "#frame-hashes=%d" % (count + 20))
        wait_for(lambda: self.js("return document.getElementById('console').textContent"), what="the text")
        ActionChains(self.driver).send_keys(" ").perform()
        wait_for(lambda: not self.js("return document.getElementById('screen').hidden"), what="the screen")
        for key in ["+"] * 30 + ["-"] * 4:
            ActionChains(self.driver).send_keys(key).perform()
        got = self.hashes(count + 20)
        ActionChains(self.driver).send_keys(Keys.F7).perform()
        link = wait_for(lambda: self.js("const a = document.getElementById('saved-keys-file');"
                                        "return a && a.download"), what="the saved keys' link")
        self.assertEqual(link, "wave_demo-run.keys")
        text = self.js("return wavePage.savedKeys")
        self.assertIn("key space down", text)
        self.assertIn("key + down", text)
        self.assertTrue(text.rstrip().endswith("end"), "the replay stops where the page was")
        # The address the page offers carries the same script.
        address = self.js("return document.getElementById('saved-keys-address').href")
        self.assertEqual(uncompressed(address.split("#keys=")[1]), text)
        with tempfile.NamedTemporaryFile("w", suffix=".keys", delete=False) as saved:
            saved.write(text)
        self.addCleanup(os.remove, saved.name)
        frames = [1, 2, 50, 100, 150, count]
        self.assert_native_frames(got, "@" + saved.name, frames, "the saved run replayed natively")

    def test_expectations_not_met_and_a_bad_script_are_said_on_the_status_line(self):
        status = "return document.getElementById('status').textContent"
        cases = [
            # script, what the status line must say, what it must not
            ("key Space; wait 10; expect pixel 0 0 = 77; expect colour 0 = 0 0 0",
             "key script line 1: expected pixel 0 0 = 77, saw", "expected colour"),
            ("key Space; key Nonsense", "the key script is not played: line 1, column 16", "playing"),
        ]
        for script, said, unsaid in cases:
            with self.subTest(script):
                self.driver.get("about:blank")
                self.driver.get(self.page + "#keys=" + compressed(script))
                text = wait_for(lambda: (lambda t: t if said in t else "")(self.js(status)),
                                what="'%s' on the status line" % said)
                self.assertNotIn(unsaid, text)


if __name__ == "__main__":
    if webdriver is None:
        print("python3-selenium or python3-pil is missing: the page cannot be tested")
        sys.exit(SKIP)
    if not os.path.exists(os.path.join(PAGES, "wave_demo.js")) or not os.path.exists(NATIVE):
        print("%s or %s is not built (scripts/build-web.sh, scripts/build.sh): skipped" % (PAGES, NATIVE))
        sys.exit(SKIP)
    unittest.main()
