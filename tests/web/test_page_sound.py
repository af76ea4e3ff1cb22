"""The machine's sound in a page (headless chromium): the chime's page, whose
speaker plays a scale (the FM card is silent in the page), is heard through
Web Audio once a key has been pressed (by an AudioWorklet, or a
ScriptProcessor where the browser has no worklets), F8 mutes what is heard and not what is
recorded, and a recording carries the sound as an Opus track beside the
video.

    WAVE_CHIME_PAGE=build/web/examples/chime/chime-page /usr/bin/python3 tests/web/test_page_sound.py
"""

import base64
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from web_page import chromium, serve, wait_for, webdriver  # noqa: E402
from webm import AUDIO_TRACK, VIDEO_TRACK, webm_summary  # noqa: E402

if webdriver is not None:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

PAGE = os.environ.get("WAVE_CHIME_PAGE", "build/web/examples/chime/chime-page")
SKIP = 77
RATE = 48000

FETCH_LINK = """
    const done = arguments[arguments.length - 1];
    fetch(arguments[0]).then((r) => r.arrayBuffer()).then((b) => {
      let s = '';
      const bytes = new Uint8Array(b);
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      done(btoa(s));
    }).catch((e) => done('failed: ' + e));"""


# A browser without AudioWorklets, made before the page's scripts run.
NO_WORKLETS = """
    delete window.AudioWorkletNode;
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});"""


class PageSound(unittest.TestCase):
    def setUp(self):
        self.driver = chromium(self)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, before=""):
        if before:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": before})
        self.driver.get(serve(self, PAGE) + "index.html")
        wait_for(lambda: self.js("return window.wavePage && wavePage.framesDrawn > 0"), what="the chime's screen")

    def sound(self):
        return self.js("return Object.assign({volume: wavePage.soundVolume()}, wavePage.sound)")

    def test_the_speaker_is_heard_after_a_key_and_f8_mutes_what_is_heard(self):
        for kind, before in [("AudioWorklet", ""), ("ScriptProcessor", NO_WORKLETS)]:
            with self.subTest(kind):
                if before:
                    self.driver = chromium(self)  # a browser of its own, the first closed at the end
                self.open(before)
                self.heard_after_a_key_and_muted(kind)

    def heard_after_a_key_and_muted(self, kind):
        time.sleep(0.5)
        before = self.sound()
        self.assertFalse(before["started"], "no sound before a key, as browsers require")
        self.assertEqual((before["fed"], before["played"]), (0, 0))
        ActionChains(self.driver).send_keys("x").perform()
        # A second of the scale played: the speaker's square wave, loud, not silence.
        heard = wait_for(lambda: (lambda s: s if s["played"] >= RATE else None)(self.sound()),
                         what="a second of sound played")
        self.assertEqual(heard["kind"], kind)
        self.assertGreater(heard["peak"], 1000, "the speaker's wave reaches the audio path")
        self.assertGreater(heard["audible"], RATE // 10, "and is played, not silence")
        self.assertEqual(heard["volume"], 1)
        ActionChains(self.driver).send_keys(Keys.F8).perform()
        muted = wait_for(lambda: (lambda s: s if s["muted"] else None)(self.sound()), what="muted")
        self.assertEqual(muted["volume"], 0, "nothing heard")
        self.assertIn("Sound muted", self.js("return document.getElementById('status').textContent"))
        wait_for(lambda: self.sound()["fed"] > muted["fed"] + RATE // 4, what="the sound going on meanwhile")
        ActionChains(self.driver).send_keys(Keys.F8).perform()
        wait_for(lambda: self.sound()["volume"] == 1, what="heard again after F8")

    def test_a_recording_carries_the_sound_as_opus_beside_the_video(self):
        self.open()
        record = self.driver.find_element(By.CSS_SELECTOR, "#keys button.record")
        wait_for(record.is_enabled, what="Record enabled")
        ActionChains(self.driver).click(record).perform()  # a tap: the sound starts with it
        wait_for(lambda: self.sound()["played"] >= RATE * 3 // 2, what="1.5 s of sound")
        ActionChains(self.driver).click(record).perform()
        link = wait_for(lambda: self.js("return document.querySelector('#recording a')"), what="the recording")
        data = self.driver.execute_async_script(FETCH_LINK, link.get_attribute("href"))
        self.assertFalse(data.startswith("failed"), data)
        webm = webm_summary(base64.b64decode(data))
        kinds = {about.get("type"): about for about in webm["tracks"].values()}
        self.assertEqual(sorted(kinds), [VIDEO_TRACK, AUDIO_TRACK], webm["tracks"])
        self.assertIn(kinds[VIDEO_TRACK]["codec"], ("V_VP8", "V_VP9"))
        self.assertEqual(kinds[AUDIO_TRACK]["codec"], "A_OPUS")
        # Opus packets of at most 60 ms: more than a second of them, not a track left empty.
        self.assertGreater(kinds[AUDIO_TRACK]["blocks"], 20)
        self.assertGreater(kinds[VIDEO_TRACK]["blocks"], 0, "the picture too (a frame each time a bar lights)")


if __name__ == "__main__":
    if webdriver is None:
        print("python3-selenium is missing: the page cannot be tested")
        sys.exit(SKIP)
    if not os.path.exists(os.path.join(PAGE, "index.html")):
        print("%s is not built (scripts/build-web.sh): skipped" % PAGE)
        sys.exit(SKIP)
    unittest.main()
