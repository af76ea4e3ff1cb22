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
import re
import math
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from webm import webm_summary  # noqa: E402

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

    failed = []  # (path, status) of every request the server could not answer

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        if isinstance(code, int) and code >= 400 or str(code).startswith(("4", "5")):
            QuietHandler.failed.append((self.path, int(code)))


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


# The WebM (Matroska) elements read here: those holding others, entered in
# place (a live recording's Segment and Clusters are of unknown size), and the
# few whose values are checked.
def scaled_to(rgb, width, height):
    """A 320 × 200 RGB frame scaled by nearest neighbour (pixel centres) to width × height."""
    columns = [int((x + 0.5) * 320 / width) * 3 for x in range(width)]
    rows = {}
    out = bytearray()
    for y in range(height):
        source = int((y + 0.5) * 200 / height)
        if source not in rows:
            line = rgb[source * 960:(source + 1) * 960]
            rows[source] = b"".join(line[c:c + 3] for c in columns)
        out += rows[source]
    return bytes(out)


def psnr(a, b):
    """The peak signal-to-noise ratio of two equal-sized 8-bit pictures, in dB."""
    error = sum((x - y) * (x - y) for x, y in zip(a, b)) / len(a)
    return math.inf if error == 0 else 10 * math.log10(255 * 255 / error)


# A recording the page links to, played back by the browser: its size, and its
# first and last frames as RGB.
PLAY_BACK = """
    const done = arguments[arguments.length - 1];
    const video = document.createElement('video');
    const canvas = document.createElement('canvas');
    const grab = () => {
        canvas.width = video.videoWidth;
        canvas.height = video.videoHeight;
        const g = canvas.getContext('2d');
        g.drawImage(video, 0, 0);
        const d = g.getImageData(0, 0, canvas.width, canvas.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
        return btoa(s);
    };
    // To `time`, then `then` once the frame there is the one shown.
    const seek = (time, then) => {
        video.onseeked = () => {
            let called = false;
            const once = () => { if (!called) { called = true; then(); } };
            video.requestVideoFrameCallback(once);
            setTimeout(once, 1000);
        };
        video.currentTime = time;
    };
    const out = {};
    video.muted = true;
    video.onerror = () => done({error: String(video.error && video.error.message)});
    video.onloadeddata = () => {
        out.size = [video.videoWidth, video.videoHeight];
        // The length the player knows before it has read the frames (Infinity: none).
        out.duration = isFinite(video.duration) ? video.duration : String(video.duration);
        seek(0, () => {
            out.first = grab();
            // Sought past the end first: without a Duration the length is known only so.
            seek(1e9, () => seek(video.duration, () => { out.last = grab(); done(out); }));
        });
    };
    video.src = arguments[0];"""

# The bytes of the file a link points at, as base64.
FETCH_LINK = """
    const done = arguments[arguments.length - 1];
    fetch(arguments[0]).then((r) => r.arrayBuffer()).then((buffer) => {
        const bytes = new Uint8Array(buffer);
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        done(btoa(s));
    }, (e) => done('failed: ' + e));"""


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
                           screen: document.getElementById('screen'), keys: document.getElementById('keys'),
                           recording: document.getElementById('recording')};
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


    def drop_file(self, name, data):
        """`data` dropped on the page as a file named `name`."""
        self.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const dropped = new DataTransfer();
            dropped.items.add(new File([bytes], arguments[1]));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: dropped, bubbles: true, cancelable: true}));
        """, base64.b64encode(data).decode(), name)

    def test_a_dropped_png_or_jpeg_is_fitted_in_256_colours_and_waved(self):
        from PIL import Image, ImageDraw
        import io

        def still_frame_of(rgb):
            """The headless machine's still frame of a 320 x 200 picture in 255
            colours and black at 0, which the demo shows where the wave uncovers."""
            folder = tempfile.mkdtemp(prefix="wave-web-drop-")
            self.addCleanup(shutil.rmtree, folder, True)
            few = rgb.quantize(255, Image.Quantize.MEDIANCUT)
            pcx = Image.new("P", (320, 200))
            pcx.putpalette([0, 0, 0] + few.getpalette()[:255 * 3])
            pcx.putdata([i + 1 for i in few.getdata()])
            pcx.save(os.path.join(folder, "expected.pcx"))
            return self.still_frame(os.path.join(folder, "expected.pcx"))

        # A 320 x 200 PNG of few colours, its pixels 5:6 (pHYs, as to-png writes):
        # the screen's own pixels, their colours kept exactly.
        png = Image.new("RGB", (320, 200), (250, 250, 240))
        draw = ImageDraw.Draw(png)
        for i, colour in enumerate([(200, 30, 30), (30, 200, 30), (30, 30, 200), (255, 255, 0)]):
            draw.rectangle([20 + 70 * i, 30 + 10 * i, 80 + 70 * i, 170 - 10 * i], fill=colour)
        png_file = io.BytesIO()
        png.save(png_file, "PNG", dpi=(60, 50))
        png_expected = still_frame_of(png)  # its five colours: the quantiser's too
        # A square JPEG of thousands of colours: black bars beside it, its colours close.
        jpeg = Image.new("RGB", (480, 480))
        jpeg.putdata([(x * 255 // 479, y * 255 // 479, (x ^ y) & 255) for y in range(480) for x in range(480)])
        jpeg_file = io.BytesIO()
        jpeg.save(jpeg_file, "JPEG", quality=95)
        fitted = Image.new("RGB", (320, 200))
        fitted.paste(Image.open(io.BytesIO(jpeg_file.getvalue())).convert("RGB").resize((240, 200), Image.BILINEAR),
                     (40, 0))
        jpeg_expected = still_frame_of(fitted)
        cases = [("mine.png", png_file.getvalue(), "mine.png (PNG, 320 × 200, fitted in 256 colours)"),
                 ("photo.jpg", jpeg_file.getvalue(), "photo.jpg (JPEG, 480 × 480, fitted in 256 colours)")]
        for name, data, said in cases:
            with self.subTest(name):
                self.driver.get("about:blank")
                self.driver.get(self.url)
                wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
                self.drop_file(name, data)
                wait_for(lambda: name in self.script("return document.getElementById('drop').textContent"),
                         what="the page taking the picture")
                self.assertEqual(self.script("return document.getElementById('drop').textContent"),
                                 "Dropped " + said + ": it is waved when you start.")
                self.press("x")
                if name.endswith(".png"):
                    self.wait_for_canvas(png_expected)
                    continue
                wait_for(lambda: not self.script("return document.getElementById('screen').hidden"),
                         what="the screen")
                time.sleep(0.3)  # the still frame drawn
                shown = canvas_rgb(self.driver)
                rows = [shown[960 * y:960 * (y + 1)] for y in range(200)]
                self.assertEqual({b for row in rows for b in row[:120] + row[840:]}, {0}, "black bars at the sides")
                error = sum(abs(a - b) for a, b in zip(shown, jpeg_expected))
                self.assertLess(error / len(shown), 8, "the picture's colours, close")
                self.assertGreater(len(set(zip(*[iter(shown)] * 3))), 150, "in many of its 256 colours")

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

    def test_a_dropped_file_that_is_no_picture_it_takes_is_refused_in_one_line(self):
        from PIL import Image
        folder = tempfile.mkdtemp(prefix="wave-web-drop-")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("not a picture")
        Image.new("P", (320, 200), 7).save(os.path.join(folder, "whole.png"))
        with open(os.path.join(folder, "whole.png"), "rb") as f, open(os.path.join(folder, "cut.png"), "wb") as cut:
            cut.write(f.read()[:60])
        Image.new("P", (640, 480), 7).save(os.path.join(folder, "big.pcx"))
        # 60000 x 60000 pixels claimed by a file of a few bytes: refused before it is decoded.
        with open(os.path.join(folder, "whole.png"), "rb") as f, open(os.path.join(folder, "bomb.png"), "wb") as bomb:
            head = bytearray(f.read())
            head[16:24] = struct.pack(">II", 60000, 60000)
            bomb.write(bytes(head))
        Image.new("RGB", (8, 8)).save(os.path.join(folder, "small.jpg"), "JPEG")
        with open(os.path.join(folder, "small.jpg"), "rb") as f, open(os.path.join(folder, "bomb.jpg"), "wb") as bomb:
            head = bytearray(f.read())
            frame = head.index(b"\xff\xc0")
            head[frame + 5:frame + 9] = struct.pack(">HH", 65000, 65000)
            bomb.write(bytes(head))
        cases = [("bomb.png", "bomb.png is a picture of more than 100 million pixels: the bundled picture stays."),
                 ("bomb.jpg", "bomb.jpg is a picture of more than 100 million pixels: the bundled picture stays."),
                 ("notes.txt", "notes.txt is not a PCX, PNG or JPEG picture: the bundled picture stays."),
                 ("cut.png", "cut.png is a PNG picture the browser cannot decode: the bundled picture stays."),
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

    # The page's icon: an image the browser draws (it asks for /favicon.ico otherwise).
    ICON = """
        const done = arguments[arguments.length - 1];
        const link = document.querySelector('link[rel~=icon]');
        if (!link) { done('no icon'); return; }
        const image = new Image();
        image.onload = () => done(image.naturalWidth > 0 ? 'drawn' : 'empty');
        image.onerror = () => done('not drawn');
        image.src = link.href;"""

    def test_the_pages_ask_for_nothing_the_server_lacks_and_show_an_icon(self):
        pages = [(self.url, lambda: INSTRUCTIONS in self.console_text())]
        if os.path.exists(os.path.join(PAGE, "gallery.html")):
            pages.append((self.gallery_url, lambda: "1/8" in self.driver.title))
        for url, ready in pages:
            with self.subTest(url=url):
                del QuietHandler.failed[:]
                self.driver.get(url)
                wait_for(ready, what="the page running")
                self.assertEqual(self.driver.execute_async_script(self.ICON), "drawn")
                time.sleep(0.3)  # the browser's own late requests (the icon's among them)
                self.assertEqual(QuietHandler.failed, [], "every file asked for is served")

    def recording_line(self):
        return self.script("return document.getElementById('recording').textContent")

    def saved_recording(self, name):
        """The recording the page's line links to, once it does: checked as a
        whole WebM of 4:3 frames, and returned with its bytes' summary."""
        link = wait_for(lambda: self.script("return document.querySelector('#recording a')"),
                        what="the link to the recording (the line says %r)" % self.recording_line())
        self.assertEqual((link.text, link.get_attribute("download")), (name, name))
        self.assertTrue(self.recording_line().startswith("Recorded: %s (" % name), self.recording_line())
        box = self.script("return document.getElementById('recording').getBoundingClientRect().toJSON()")
        self.assertLess(box["height"], 30, "one line")
        href = link.get_attribute("href")
        data = self.driver.execute_async_script(FETCH_LINK, href)
        self.assertFalse(data.startswith("failed"), data)
        webm = webm_summary(base64.b64decode(data))
        self.assertEqual(webm["doc_type"], "webm")
        self.assertIn(webm["codec"], ("V_VP8", "V_VP9"))
        self.assertEqual(webm["scale"], 1000000, "times in ms")
        self.assertEqual(webm["width"] * 3, webm["height"] * 4, "a 4:3 picture: %(width)d × %(height)d" % webm)
        times = webm["frames_ms"]
        self.assertTrue(all(a < b for a, b in zip(times, times[1:])), "frames in time order: %s" % times)
        # Players seek in it: its length is written, the recording's as the line says it.
        self.assertTrue(webm["segment_sized"], "the Segment's size written")
        self.assertIsNotNone(webm["duration"], "a Duration")
        said = float(re.search(r"\(([0-9.]+) s,", self.recording_line()).group(1))
        self.assertTrue(said - 0.05 <= webm["duration"] / 1000 <= said + 0.15,  # the line's to 0.1 s
                        "a Duration of %.3f s for a recording of %.1f s" % (webm["duration"] / 1000, said))
        self.assertGreater(webm["duration"], times[-1], "the Duration holds every frame")
        played = self.driver.execute_async_script(PLAY_BACK, href)
        self.assertNotIn("error", played, "the browser plays the recording back")
        self.assertEqual(played["size"], [webm["width"], webm["height"]])
        self.assertAlmostEqual(played["duration"], webm["duration"] / 1000, delta=0.002,
                               msg="the player knows the length before reading the frames")
        webm["first"], webm["last"] = base64.b64decode(played["first"]), base64.b64decode(played["last"])
        return webm

    def mark(self):
        """The page's count of frames drawn, and the time."""
        return self.script("return wavePage.framesDrawn"), time.monotonic()

    def assert_paced(self, webm, start, stop):
        """One video frame per frame the page drew, at the times it drew them.
        `start` and `stop`: marks on either side of the presses that began and
        ended the recording."""
        (drawn_before, before), (drawn_after, after) = start
        (drawn_stopping, stopping), (drawn_stopped, stopped) = stop
        least, most = drawn_stopping - drawn_after, drawn_stopped - drawn_before
        times = webm["frames_ms"]
        self.assertTrue(0.75 * least <= len(times) <= most + 1,
                        "%d frames in the video, %d–%d drawn while recording" % (len(times), least, most))
        span, least, most = (times[-1] - times[0]) / 1000, stopping - after, stopped - before
        self.assertTrue(least - 0.15 <= span <= most,
                        "the frames span %.2f s of a recording of %.2f–%.2f s" % (span, least, most))

    def test_record_saves_the_frames_the_page_drew_as_a_4_3_webm(self):
        self.driver.get(self.url)
        wait_for(lambda: INSTRUCTIONS in self.console_text(), what="the banner")
        record = self.key_button("Record")
        self.assertFalse(record.is_enabled(), "nothing to record before the screen is shown")
        self.press("x")
        still = self.still_frame(PICTURE)
        self.wait_for_canvas(still)
        self.assertTrue(record.is_enabled())

        # The first: from the still picture, the wave set moving, stopped by a second press.
        start = self.mark()
        self.click("Record")
        start = (start, self.mark())
        self.assertEqual(record.text, "Stop")
        self.assertIn("Recording", self.recording_line())
        self.press(*["+"] * 20)
        time.sleep(1.0)
        stop = self.mark()
        self.click("Stop")
        stop = (stop, self.mark())
        first = self.saved_recording("wave-demo-recording-1.webm")
        self.assertEqual(record.text, "Record")
        self.assert_paced(first, start, stop)
        size = (first["width"], first["height"])
        self.assertGreater(psnr(first["first"], scaled_to(still, *size)), 30, "it begins with the still picture")
        self.assertLess(psnr(first["last"], scaled_to(still, *size)), 21, "and ends with the wave moved")

        # The second: ended by the program's end, its last frame the last the page drew.
        start = self.mark()
        self.click("Record")
        start = (start, self.mark())
        time.sleep(1.0)
        stop = self.mark()
        self.press(Keys.ESCAPE)
        wait_for(lambda: self.script("return document.body.dataset.ended") == "0", what="the end")
        stop = (stop, self.mark())
        second = self.saved_recording("wave-demo-recording-2.webm")
        self.assertEqual(self.script("return document.querySelectorAll('#recording a').length"), 1)
        self.assertFalse(record.is_enabled(), "no recording once the program has ended")
        self.assert_paced(second, start, stop)
        # About 35 dB from the last frame drawn; the one before it is 26–32 dB away.
        self.assertGreater(psnr(second["last"], scaled_to(canvas_rgb(self.driver), *size)), 33,
                           "it ends with the last frame drawn")

    def test_the_gallerys_recording_is_named_after_it_and_shows_its_scenes(self):
        self.need_gallery()
        self.driver.get(self.gallery_url)
        wait_for(lambda: "1/8" in self.driver.title, what="the first scene")
        self.click("3")
        wait_for(lambda: "3/8 Fire" in self.driver.title, what="the fire")
        start = self.mark()
        self.click("Record")
        start = (start, self.mark())
        time.sleep(1.0)
        stop = self.mark()
        self.click("Stop")
        stop = (stop, self.mark())
        recording = self.saved_recording("gallery-recording-1.webm")
        self.assert_paced(recording, start, stop)
        self.assertLess(psnr(recording["first"], recording["last"]), 25, "the fire burns on in it")

    # The browser's recorder missing, or failing as it records.
    NO_RECORDER = "delete window.MediaRecorder;"
    FAILING_RECORDER = """
        const start = MediaRecorder.prototype.start;
        MediaRecorder.prototype.start = function (...args) {
            start.apply(this, args);
            setTimeout(() => {
                this.dispatchEvent(new ErrorEvent('error', {error: new DOMException('the disk is full')}));
                this.stop();
            }, 300);
        };"""

    def test_when_the_browser_cannot_record_the_page_says_so_in_one_line(self):
        self.need_gallery()
        cases = [(self.NO_RECORDER, self.url, False,
                  "This browser cannot record videos (it has no MediaRecorder for WebM): Record is off."),
                 (self.NO_RECORDER, self.gallery_url, False,
                  "This browser cannot record videos (it has no MediaRecorder for WebM): Record is off."),
                 (self.FAILING_RECORDER, self.gallery_url, True,
                  "Recording 1 failed (the disk is full): nothing was saved.")]
        for source, url, records, line in cases:
            with self.subTest(page=url, line=line):
                added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})
                self.driver.get(url)
                self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                            {"identifier": added["identifier"]})
                wait_for(lambda: self.script("return window.Module && Module.calledRun"), what="the program")
                self.press(" ")
                wait_for(self.canvas_shown, what="the screen")
                record = self.key_button("Record")
                self.assertEqual(record.is_enabled(), records)
                if records:
                    self.click("Record")
                    wait_for(lambda: "failed" in self.recording_line(), what="the failure's line")
                    self.assertEqual(record.text, "Record", "the button is ready for another go")
                self.assertEqual(self.recording_line(), line)
                self.assertFalse(self.script("return document.querySelector('#recording a')"), "no link")
                self.assert_fits(line)

if __name__ == "__main__":
    if webdriver is None:
        print("web: python3-selenium is not installed")
        sys.exit(SKIP)
    if not os.path.exists(os.path.join(PAGE, "wave_demo.js")):
        print("web: the page is not built (scripts/build-web.sh)")
        sys.exit(SKIP)
    unittest.main()
