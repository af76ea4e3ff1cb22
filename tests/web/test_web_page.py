"""The wave demo's web page in a real browser: Debian's chromium, headless,
driven through chromedriver, the page served on localhost only.

    WAVE_WEB_PAGE=build/web/page STILL_FRAME=build/release/tests/web/still_frame \
        WAVE_PICTURE=wave_demo/classifi.pcx /usr/bin/python3 tests/web/test_web_page.py
"""

import base64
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

PAGE = os.environ.get("WAVE_WEB_PAGE", "build/web/page")
STILL_FRAME = os.environ.get("STILL_FRAME", "still_frame")
PICTURE = os.environ.get("WAVE_PICTURE", "classifi.pcx")
BANNER = "Zephalux Effect - Coded by KORVID (Velindro)"
INSTRUCTIONS = "PREMERE (+) o (-) per incrementare o decrementare la velocita."
SKIP = 77  # ctest: the page is not built

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
except ImportError:  # reported by the test itself
    webdriver = None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def canvas_rgb(driver):
    """The canvas's 320 × 200 backing store as RGB bytes (not its scaled look)."""
    data = driver.execute_script("""
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, 320, 200).data;
        let s = '';
        for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
        return btoa(s);""")
    return base64.b64decode(data)


def wait_for(test, timeout=20.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no %s within %.0f s" % (what, timeout))
        time.sleep(0.05)


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=os.path.abspath(PAGE))
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = "http://127.0.0.1:%d/index.html" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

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

    def script(self, code):
        return self.driver.execute_script(code)

    def console_text(self):
        return self.script("return document.getElementById('console').textContent")

    def press(self, *keys):
        chain = ActionChains(self.driver)
        for key in keys:
            chain.send_keys(key).pause(0.03)
        chain.perform()

    def still_frame(self, picture):
        """The headless machine's still frame for `picture`, as RGB bytes."""
        folder = tempfile.mkdtemp(prefix="wave-web-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(picture, os.path.join(folder, "classifi.pcx"))
        subprocess.run([STILL_FRAME, os.path.join(folder, "still.ppm")], cwd=folder, check=True, timeout=30)
        with open(os.path.join(folder, "still.ppm"), "rb") as f:
            return f.read()[len(b"P6\n320 200\n255\n"):]

    def wait_for_canvas(self, expected):
        last = []

        def shown():
            last[:] = [canvas_rgb(self.driver)]
            return last[0] == expected
        try:
            wait_for(shown, what="the still picture on the canvas")
        except AssertionError:
            differ = sum(1 for i in range(0, len(expected), 3) if last[0][i:i + 3] != expected[i:i + 3])
            raise AssertionError("the canvas differs from the frame in %d of 64000 pixels" % differ)

    def test_banner_key_still_picture_plus_moves_esc_ends(self):
        self.driver.get(self.url)
        wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
        self.assertEqual(self.console_text(), BANNER + "\n" + INSTRUCTIONS)
        self.assertTrue(self.script("return document.getElementById('screen').hidden"), "no canvas before the key")

        self.press("x")
        wait_for(lambda: not self.script("return document.getElementById('screen').hidden"), what="the canvas")
        self.assertEqual(self.script("""const s = getComputedStyle(document.getElementById('screen'));
                                        return [s.imageRendering, s.aspectRatio]"""), ["pixelated", "4 / 3"])
        box = self.script("return document.getElementById('screen').getBoundingClientRect().toJSON()")
        self.assertAlmostEqual(box["width"] / box["height"], 4 / 3, delta=0.01)

        expected = self.still_frame(PICTURE)
        self.wait_for_canvas(expected)

        self.press(*["+"] * 20)
        first = canvas_rgb(self.driver)
        self.assertNotEqual(first, expected, "the wave moves at SPEED 20")
        time.sleep(0.2)
        self.assertNotEqual(canvas_rgb(self.driver), first, "and goes on moving")
        drawn = self.script("return wavePage.framesDrawn")
        time.sleep(1.0)
        rate = self.script("return wavePage.framesDrawn") - drawn
        self.assertGreater(rate, 20, "frames drawn in a second")

        self.press(Keys.ESCAPE)
        wait_for(lambda: self.script("return document.body.dataset.ended") == "0", what="the end")
        self.assertIn("The program has ended", self.script("return document.getElementById('status').textContent"))
        self.assertTrue(self.script("return document.getElementById('screen').hidden"))

    def test_a_dropped_picture_is_waved_instead(self):
        from PIL import Image, ImageDraw
        folder = tempfile.mkdtemp(prefix="wave-web-drop-")
        self.addCleanup(shutil.rmtree, folder, True)
        image = Image.new("P", (320, 200))
        image.putpalette([v for i in range(256) for v in (i, 255 - i, (7 * i) % 256)])
        draw = ImageDraw.Draw(image)
        for i in range(0, 200, 8):
            draw.rectangle([i, i // 2, 319 - i, 199 - i // 2], fill=(i * 5) % 256)
        path = os.path.join(folder, "mine.pcx")
        image.save(path)
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode()

        self.driver.get(self.url)
        wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
        self.script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const dropped = new DataTransfer();
            dropped.items.add(new File([bytes], "mine.pcx"));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: dropped, bubbles: true, cancelable: true}));
        """.replace("arguments[0]", repr(data)))
        wait_for(lambda: "mine.pcx" in self.script("return document.getElementById('drop').textContent"),
                 what="the page taking the picture")
        self.press("x")
        self.wait_for_canvas(self.still_frame(path))
        self.press(Keys.ESCAPE)
        wait_for(lambda: self.script("return document.body.dataset.ended") == "0", what="the end")

    def test_the_record_button_saves_what_the_page_showed(self):
        self.driver.get(self.url)
        wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
        self.press("x")
        self.wait_for_canvas(self.still_frame(PICTURE))
        self.assertEqual(self.script("return document.getElementById('record').tabIndex"), -1)
        self.script("document.getElementById('record').click()")
        self.assertEqual(self.script("return document.getElementById('record').textContent"),
                         "Stop recording")
        self.press(*["+"] * 20)
        time.sleep(1.5)
        self.script("document.getElementById('record').click()")
        saved = wait_for(lambda: self.script("return wavePage.lastRecording"), what="the recording")
        self.assertTrue(saved["type"].startswith("video/"), saved)
        self.assertGreater(saved["bytes"], 10000, saved)
        self.assertRegex(saved["name"], r"^wave-recording\.(webm|mp4)$")
        # The keys were the program's all along: it still ends on Esc.
        self.press(Keys.ESCAPE)
        wait_for(lambda: self.script("return document.body.dataset.ended") == "0", what="the end")


if __name__ == "__main__":
    if webdriver is None:
        print("web: python3-selenium is not installed")
        sys.exit(SKIP)
    if not os.path.exists(os.path.join(PAGE, "wave_demo.js")):
        print("web: the page is not built (scripts/build-web.sh)")
        sys.exit(SKIP)
    unittest.main()
