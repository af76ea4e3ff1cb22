"""The web pages (the wave demo's and the gallery's) in a real browser: Debian's
chromium, headless, driven through chromedriver, the pages served on localhost
only; at phone and desktop sizes, with the keyboard, clicks and taps.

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
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]
        cls.url = cls.base + "index.html"
        cls.gallery_url = cls.base + "gallery.html"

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

    def need_gallery(self):
        if not os.path.exists(os.path.join(PAGE, "gallery.js")):
            self.skipTest("the gallery's page is not built")

    def use_viewport(self, width, height, phone=False):
        """The page's viewport exactly `width` × `height` CSS pixels; a phone has a
        touch screen and three device pixels a CSS pixel."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3 if phone else 1, "mobile": phone})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": phone, "maxTouchPoints": 5 if phone else 1})

    def key_button(self, label):
        return self.driver.find_element("xpath", "//nav[@id='keys']/button[text()='%s']" % label)

    def centre(self, element):
        box = self.driver.execute_script("return arguments[0].getBoundingClientRect().toJSON()", element)
        return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2

    def tap(self, label):
        """A finger on the on-screen key and off again, as a touch screen sends it."""
        x, y = self.centre(self.key_button(label))
        point = [{"x": x, "y": y, "id": 1}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(0.03)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.03)

    def click(self, label):
        """The mouse's button on the on-screen key, pressed and let go."""
        ActionChains(self.driver).move_to_element(self.key_button(label)).click().pause(0.03).perform()

    def canvas_shown(self):
        return not self.script("return document.getElementById('screen').hidden")

    def assert_fits(self, what):
        """Nothing scrolls, and the description, the screen, the keys line and
        every on-screen key lie wholly inside the viewport."""
        layout = self.script("""
            const box = (e) => e.getBoundingClientRect().toJSON();
            const shown = (e) => e && !e.hidden && getComputedStyle(e).display !== 'none';
            const parts = {about: document.getElementById('about'), status: document.getElementById('status'),
                           screen: document.getElementById('screen'), keys: document.getElementById('keys')};
            const out = {viewport: [innerWidth, innerHeight],
                         scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
                         view: box(document.getElementById('view')), boxes: {}};
            for (const [name, e] of Object.entries(parts)) if (shown(e)) out.boxes[name] = box(e);
            document.querySelectorAll('#keys button').forEach((b, i) => out.boxes['key ' + b.textContent] = box(b));
            return out;""")
        width, height = layout["viewport"]
        self.assertLessEqual(layout["scroll"][0], width, "%s: the page scrolls sideways" % what)
        self.assertLessEqual(layout["scroll"][1], height, "%s: the page scrolls" % what)
        for name, b in layout["boxes"].items():
            self.assertTrue(b["x"] >= 0 and b["y"] >= 0 and b["right"] <= width + 0.5 and b["bottom"] <= height + 0.5
                            and b["height"] > 0, "%s: %s %s is not wholly in the %dx%d viewport"
                            % (what, name, b, width, height))
        screen = layout["boxes"].get("screen")
        if screen:
            self.assertAlmostEqual(screen["width"] / screen["height"], 4 / 3, delta=0.01, msg=what)
            view = layout["view"]
            self.assertTrue(abs(screen["width"] - view["width"]) < 2 or abs(screen["height"] - view["height"]) < 2,
                            "%s: the screen %s does not fill its view %s" % (what, screen, view))
        return layout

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


    SIZES = [("phone upright", 390, 844, True), ("phone on its side", 844, 390, True),
             ("small window", 640, 400, False), ("desktop", 1920, 1080, False)]

    def test_the_pages_fit_the_viewport_at_phone_and_desktop_sizes(self):
        self.need_gallery()
        for what, width, height, phone in self.SIZES:
            with self.subTest(size=what):
                self.use_viewport(width, height, phone)
                self.driver.get(self.url)
                wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
                about = self.script("return document.getElementById('about').textContent")
                self.assertIn("emulated PC", about, "the page says what it is")
                self.assertIn("Start", about, "and how to use it")
                self.assert_fits(what + ", the banner")
                self.press("x")
                wait_for(self.canvas_shown, what="the canvas")
                layout = self.assert_fits(what + ", the wave")
                self.assertIn("status", layout["boxes"], "the keys line is shown")
                self.assertIn("Esc", self.script("return document.getElementById('status').textContent"))
                # The gallery's page, with its many keys.
                self.driver.get(self.gallery_url)
                wait_for(self.canvas_shown, what="the gallery's screen")
                self.assert_fits(what + ", the gallery")
                # Turned round: the same page, the other way up.
                self.use_viewport(height, width, phone)
                time.sleep(0.2)
                self.assert_fits(what + ", the gallery turned round")

    def test_a_tap_on_the_on_screen_keys_reaches_the_demo(self):
        self.use_viewport(390, 844, phone=True)
        self.driver.get(self.url)
        wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
        self.tap("Start")
        wait_for(self.canvas_shown, what="the canvas after a tap on Start")
        expected = self.still_frame(PICTURE)
        self.wait_for_canvas(expected)
        for _ in range(20):
            self.tap("+")
        wait_for(lambda: canvas_rgb(self.driver) != expected, what="the wave moving after + taps")
        first = canvas_rgb(self.driver)
        time.sleep(0.2)
        self.assertNotEqual(canvas_rgb(self.driver), first, "and going on moving")
        self.tap("Esc")
        wait_for(lambda: self.script("return document.body.dataset.ended") == "0", what="the end after Esc")

    def test_clicks_on_the_on_screen_keys_move_through_the_gallery(self):
        self.need_gallery()
        self.use_viewport(1024, 768)
        self.driver.get(self.gallery_url)
        wait_for(lambda: "1/8" in self.driver.title, what="the first scene")
        steps = [("2", "2/8 Fish in the sea"), ("Next", "3/8 Fire"), ("→", "4/8 Stars, snow and rain"),
                 ("←", "3/8 Fire"), ("8", "8/8 The mouse"), ("→", "1/8 Fading in and out")]
        for label, title in steps:
            self.click(label)
            wait_for(lambda: title in self.driver.title, what="%r after %s (title %r)" % (title, label, self.driver.title))
        self.click("3")
        wait_for(lambda: "3/8 Fire" in self.driver.title, what="the fire")
        self.click("h")  # the scene's own key
        wait_for(lambda: "high flames" in self.driver.title, what="the high fire after h")
        self.click("Esc")
        wait_for(lambda: self.script("return document.body.dataset.ended") == "0", what="the end")

    def test_a_dropped_file_that_is_not_a_pcx_is_refused_in_one_line(self):
        from PIL import Image
        folder = tempfile.mkdtemp(prefix="wave-web-drop-")
        self.addCleanup(shutil.rmtree, folder, True)
        Image.new("P", (320, 200), 7).save(os.path.join(folder, "mine.png"))
        Image.new("P", (640, 480), 7).save(os.path.join(folder, "big.pcx"))
        cases = [("mine.png", "mine.png is not a PCX picture: the bundled picture stays."),
                 ("big.pcx", "big.pcx is a PCX picture of 640 × 480, not 320 × 200: the bundled picture stays.")]
        self.driver.get(self.url)
        wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
        for name, line in cases:
            with open(os.path.join(folder, name), "rb") as f:
                data = base64.b64encode(f.read()).decode()
            self.script("""
                const bytes = Uint8Array.from(atob(%r), (c) => c.charCodeAt(0));
                const dropped = new DataTransfer();
                dropped.items.add(new File([bytes], %r));
                document.dispatchEvent(new DragEvent("drop", {dataTransfer: dropped, bubbles: true, cancelable: true}));
            """ % (data, name))
            wait_for(lambda: name in self.script("return document.getElementById('drop').textContent"),
                     what="the page's word on " + name)
            self.assertEqual(self.script("return document.getElementById('drop').textContent"), line)
            box = self.script("return document.getElementById('drop').getBoundingClientRect().toJSON()")
            self.assertLess(box["height"], 30, "one line")
        self.press("x")
        self.wait_for_canvas(self.still_frame(PICTURE))  # the bundled picture, waved as before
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
