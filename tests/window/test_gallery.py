"""The gallery in a real window under Xvfb, keyed through all eight scenes.

Each screenshot is compared with the frames the same scene draws on the
headless machine (the gallery_frames tool renders them and reports the best
match), so what the window shows is checked against the program itself, frame
for frame. The mouse scene is driven with xdotool's pointer and buttons.

    GALLERY=build/release/gallery/gallery GALLERY_FRAMES=build/release/tests/gallery/gallery_frames \
        GALLERY_PICTURES=gallery /usr/bin/python3 test_gallery.py
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from frame_match import FRAME_W, FRAME_H, letterbox  # noqa: E402

GALLERY = os.environ.get("GALLERY", "gallery")
FRAMES_TOOL = os.environ.get("GALLERY_FRAMES", "gallery_frames")
PICTURES = os.environ.get("GALLERY_PICTURES", "gallery")
# The title starts with the program's name; hosts that take the scene's name
# from the program show it after.
TITLE = "^Gallery"
SEARCHED_FRAMES = 3000  # 43 s of a scene: longer than any wait here
# Cell centres show their emulated pixel exactly; a sprite of a different
# colour or place (the mouse arrow: about 100 cells) must not pass.
MATCH = 0.9999


def sampled(image):
    """The 320x200 frame a screenshot shows, as RGB bytes: each emulated pixel's
    cell sampled at its centre, as frame_match.sample_cells does."""
    x0, y0, w, hgt = letterbox(*image.size)
    pixels = image.load()
    out = bytearray()
    for fy in range(FRAME_H):
        sy = y0 + int((fy + 0.5) * hgt / FRAME_H)
        for fx in range(FRAME_W):
            out.extend(pixels[x0 + int((fx + 0.5) * w / FRAME_W), sy])
    return bytes(out)


def window_point(image_size, fx, fy):
    """The window position at the centre of frame pixel (fx, fy)."""
    x0, y0, w, hgt = letterbox(*image_size)
    return x0 + int((fx + 0.5) * w / FRAME_W), y0 + int((fy + 0.5) * hgt / FRAME_H)


class Gallery(h.WindowTest):
    folder_prefix = "gallery-"

    def setUp(self):
        super().setUp()
        for path in glob.glob(os.path.join(PICTURES, "*.pcx")):
            shutil.copy(path, self.folder)

    def start(self):
        program = PtyProgram([GALLERY], self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        out = self.xvfb.run("xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE, timeout=15)
        return program, int(out.split()[0])

    def best_match(self, image, scene, pointer=None):
        """(frame, share) of the headless frame of `scene` (1..8) closest to the screenshot."""
        with tempfile.NamedTemporaryFile(suffix=".rgb", dir=self.folder, delete=False) as f:
            f.write(sampled(image))
        args = [FRAMES_TOOL, self.folder, "match", str(scene), str(SEARCHED_FRAMES), f.name]
        if pointer:
            args += [str(v) for v in pointer]
        done = subprocess.run(args, capture_output=True, timeout=120)
        os.unlink(f.name)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        words = done.stdout.split()  # frame N share S
        return int(words[1]), float(words[3])

    def assert_shows_scene(self, window, scene, what, pointer=None, unlike=None, timeout=60.0):
        """Screenshots until one is a frame of `scene` as the headless machine draws
        it (fades and transitions pass through frames only a run at the same
        instants would show, so a few tries may be needed). A frame counts only
        when it shows a picture (a black screen belongs to every fade) and, with
        `unlike`, differs from that earlier screenshot (the scene left before)."""
        deadline = time.monotonic() + timeout
        before = sampled(unlike) if unlike is not None else None
        while True:
            image = h.screenshot(self.xvfb, window)
            frame, share = self.best_match(image, scene, pointer)
            shown = sampled(image)
            pictured = len({shown[i:i + 3] for i in range(0, len(shown), 3)}) >= 3
            new = shown != before
            if share >= MATCH and pictured and new:
                return image
            if time.monotonic() > deadline:
                path = os.path.join(tempfile.gettempdir(), "gallery-%s.png" % what.replace(" ", "-"))
                image.save(path)
                self.fail("%s: the best headless frame of scene %d (%d) matches %.1f%% of the cells "
                          "(screenshot saved to %s)" % (what, scene, frame, share * 100, path))
            time.sleep(0.2)  # between polls only: each try judges a fresh screenshot

    def assert_ended_well(self, program):
        self.assertEqual(program.wait(15), 0, program.stderr())
        out = self.xvfb.run("xdotool", "search", "--onlyvisible", "--name", TITLE, check=False)
        self.assertFalse(out.split(), "the window is still there")
        self.assertTrue(program.terminal_cooked(), "the terminal was left raw")

    def test_every_scene_shows_as_on_the_headless_machine(self):
        program, window = self.start()
        image = self.assert_shows_scene(window, 1, "fades")
        for key, scene in [("space", 2), ("Right", 3), ("space", 4), ("Right", 5), ("6", 6),
                           ("space", 7), ("Right", 8), ("Left", 7), ("1", 1)]:
            h.send_key(self.xvfb, window, key)
            image = self.assert_shows_scene(window, scene, "scene %d after %s" % (scene, key), unlike=image)
            # The window's title names the scene too.
            h.wait_window(self.xvfb, r"Gallery - %d/8 .*" % scene)
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

    def test_the_mouse_scene_follows_the_pointer_inside_its_box_and_a_click_recolours(self):
        program, window = self.start()
        h.send_key(self.xvfb, window, "8")
        image = self.assert_shows_scene(window, 8, "mouse scene")

        def move(fx, fy):
            wx, wy = window_point(image.size, fx, fy)
            self.xvfb.run("xdotool", "mousemove", "--window", str(window), str(wx), str(wy))

        move(100, 80)
        self.assert_shows_scene(window, 8, "pointer at 100, 80", pointer=(100, 80, 0))
        # Held until the frame shows it: a press and a release within one frame
        # are one state to a program that asks the driver once a frame.
        self.xvfb.run("xdotool", "mousedown", "--window", str(window), "1")
        self.assert_shows_scene(window, 8, "button down", pointer=(100, 80, 1))
        self.xvfb.run("xdotool", "mouseup", "--window", str(window), "1")
        self.assert_shows_scene(window, 8, "button up", pointer=(100, 80, 1))
        # Outside the box the driver keeps the pointer on its edge.
        move(300, 190)
        self.assert_shows_scene(window, 8, "pointer held to the box", pointer=(300, 190, 1))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assert_ended_well(program)

    def test_closing_the_window_ends_the_gallery_as_esc_does(self):
        program, window = self.start()
        h.send_key(self.xvfb, window, "5")
        self.assert_shows_scene(window, 5, "transitions")
        h.close_window(self.xvfb, window)
        self.assert_ended_well(program)
        # Keys typed just before the close, more than the BIOS buffer holds:
        # the close is not queued behind them, where it would be dropped.
        program, window = self.start()
        self.xvfb.run("xdotool", "key", "--window", str(window), "--delay", "0", *["x"] * 16)
        h.close_window(self.xvfb, window)
        self.assert_ended_well(program)


if __name__ == "__main__":
    unittest.main()
