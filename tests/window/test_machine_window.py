"""The inspector (F9) in a real window under Xvfb, on the wave demo.

Paused, the picture stops; a step moves it exactly one refresh, to the frame
the headless machine draws at that frame; the palette grid shows the colour
registers the machine holds; D writes the state the inspector shows.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \
        /usr/bin/python3 test_machine_window.py
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from wave_demo_program import DEMO, INSTRUCTIONS, PICTURE, TITLE  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from frame_match import wait_for_frame, expand_6_to_8  # noqa: E402

from PIL import Image  # noqa: E402

PLUSES = 10  # fewer than the BIOS buffer holds, so none is dropped
# Where the inspector draws the colour registers (machine_window_layout.h).
GRID_X, GRID_Y, CELL = 8, 26, 20
# Where it draws the palette's history: its newest refresh in the right column.
HISTORY_RIGHT, HISTORY_Y = 8 + 976 - 1, 720 + 116 + 18  # below the panels and the sound panel
# Where it draws the first buffer beside the frame (picture 1).
BUFFER_X, BUFFER_Y = 8 + 320 + 8 + 320 + 8, 26


class State:
    """A state folder the inspector wrote (D)."""

    def __init__(self, folder):
        self.folder = folder
        with open(os.path.join(folder, "machine.txt")) as f:
            self.machine = dict(line.split(" ", 1) for line in f.read().splitlines())
        self.frames = int(self.machine["frames"])
        self.refresh = int(self.machine["refresh"])
        with open(os.path.join(folder, "dac.txt")) as f:
            rows = [line.split() for line in f if not line.startswith(("#", "mask"))]
        self.dac = [tuple(int(v) for v in row[1:4]) for row in rows]
        self.screen = bytes(Image.open(os.path.join(folder, "screen.png")).getdata())

    def colour(self, index):
        return tuple(expand_6_to_8(v) for v in self.dac[index])


class Inspector(h.WindowTest):
    folder_prefix = "inspector-"

    def setUp(self):
        # Room for the picture's window and the inspector side by side: there
        # is no window manager to stack them, and a screenshot of a window
        # shows whatever lies over it.
        self.xvfb = h.Xvfb(screen="3000x1600x24").__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))

    def dump(self, program, inspector):
        before = program.stderr().count("state written to")
        h.send_key(self.xvfb, inspector, "d")
        deadline = time.monotonic() + 10
        while program.stderr().count("state written to") == before:
            self.assertLess(time.monotonic(), deadline, program.stderr())
            time.sleep(0.05)
        path = re.findall(r"state written to (\S+)", program.stderr())[-1]
        return State(path)

    def headless_frame(self, frame):
        """The frame the headless demo presents as its `frame`th, at the same amplitude.
        The banner is shown first, a frame as in the window's run, before its key."""
        out = tempfile.mkdtemp(dir=self.folder)
        done = subprocess.run(
            [DEMO, "--headless", "--keys", "wait 1; key Space; key + x%d; wait %d; key Esc" % (PLUSES, frame + 10),
             "--dump-state", str(frame), out], cwd=self.folder, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return State(os.path.join(out, "frame-%06d" % frame))

    def test_pause_step_and_the_palette_grid_show_what_the_machine_holds(self):
        program = PtyProgram([DEMO, "--window", "960x720", "--screenshots", self.folder], self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS)
        program.send(b"x")
        window = h.wait_window(self.xvfb, TITLE)
        for _ in range(PLUSES):
            h.send_key(self.xvfb, window, "plus")
        time.sleep(0.5)  # the demo takes one key a frame
        h.send_key(self.xvfb, window, "F9")
        inspector = h.wait_window(self.xvfb, "Inspector")
        # Keys go to the window with the focus, as under a window manager.
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(inspector))

        # Paused: no new frame for a second, and the machine's time stands still.
        h.send_key(self.xvfb, inspector, "space")
        time.sleep(0.2)
        paused = self.dump(program, inspector)
        before = h.screenshot(self.xvfb, window).tobytes()
        time.sleep(1.0)
        self.assertEqual(h.screenshot(self.xvfb, window).tobytes(), before, "a frame while paused")
        still = self.dump(program, inspector)
        self.assertEqual((still.frames, still.refresh), (paused.frames, paused.refresh))

        # The grid shows the registers of the state shown, and so does the
        # newest column of the palette's history, a row a register.
        grid = h.screenshot(self.xvfb, inspector).load()
        for i in range(256):
            centre = (GRID_X + i % 16 * CELL + CELL // 2, GRID_Y + i // 16 * CELL + CELL // 2)
            self.assertEqual(grid[centre], still.colour(i), "register %d" % i)
            self.assertEqual(grid[HISTORY_RIGHT, HISTORY_Y + i], still.colour(i), "history %d" % i)
        # The state written carries the history: a column a refresh from the
        # first frame shown (after the banner's text mode) to this one.
        history = Image.open(os.path.join(still.folder, "palette-history.png")).convert("RGB")
        self.assertEqual(history.size[1], 256)
        self.assertGreater(history.size[0], still.frames // 2)  # two frames may share a refresh
        self.assertLessEqual(history.size[0], still.refresh + 1)
        self.assertEqual(history.getpixel((history.size[0] - 1, 200)), still.colour(200))

        # A step: exactly one refresh and one frame on, the headless demo's frame.
        h.send_key(self.xvfb, inspector, "n")
        time.sleep(0.3)
        stepped = self.dump(program, inspector)
        self.assertEqual(stepped.frames, paused.frames + 1)
        self.assertEqual(stepped.refresh, paused.refresh + 1)
        self.assertNotEqual(stepped.screen, paused.screen, "the wave moves a frame")
        self.assertEqual(stepped.screen, self.headless_frame(stepped.frames).screen)
        share, misses, _ = wait_for_frame(
            self.xvfb, window, lambda x, y: stepped.colour(stepped.screen[y * 320 + x]))
        self.assertGreaterEqual(share, 0.995, misses)

        # Resumed, the program goes on; Esc in the picture's window ends it.
        h.send_key(self.xvfb, inspector, "space")
        time.sleep(0.3)
        self.assertGreater(self.dump(program, inspector).frames, stepped.frames + 5)
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(window))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(program.wait(15), 0, program.stderr())
        self.assertFalse(h.window_visible(self.xvfb, "Inspector"), "the inspector outlived the program")

    def test_a_watchpoint_hit_opens_the_inspector_paused_and_w_sets_another(self):
        program = PtyProgram([DEMO, "--window", "960x720", "--screenshots", self.folder,
                              "--break", "dac", "0"], self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS)
        program.send(b"x")  # the picture's palette is loaded: register 0 written
        inspector = h.wait_window(self.xvfb, "Inspector")
        deadline = time.monotonic() + 10
        while "break: " not in program.stderr():
            self.assertLess(time.monotonic(), deadline, program.stderr())
            time.sleep(0.05)
        said = [l for l in program.stderr().splitlines() if "break: " in l]
        self.assertEqual(len(said), 1, program.stderr())
        self.assertIn("colour register 0 written, 0 0 0 -> ", said[0])
        refresh = int(re.search(r"at refresh (\d+) ", said[0]).group(1))

        # Paused at the hit: the state shown is the hit's, and time stands still.
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(inspector))
        first = self.dump(program, inspector)
        time.sleep(0.5)
        second = self.dump(program, inspector)
        self.assertEqual(first.refresh, refresh)
        self.assertEqual((second.refresh, second.frames), (first.refresh, first.frames))

        # W over register 5 of the grid sets a watchpoint on it.
        x, y = GRID_X + 5 * CELL + CELL // 2, GRID_Y + CELL // 2
        self.xvfb.run("xdotool", "mousemove", "--window", str(inspector), str(x), str(y))
        time.sleep(0.2)
        h.send_key(self.xvfb, inspector, "w")
        deadline = time.monotonic() + 10
        while "inspector: watching dac 5" not in program.stderr():
            self.assertLess(time.monotonic(), deadline, program.stderr())
            time.sleep(0.05)

        # Resumed, the demo runs on (its palette is not written again) and ends at Esc.
        h.send_key(self.xvfb, inspector, "space")
        time.sleep(0.5)
        self.assertGreater(self.dump(program, inspector).frames, first.frames + 5)
        window = h.wait_window(self.xvfb, TITLE)
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(window))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(program.wait(15), 0, program.stderr())

    def test_edits_while_paused_are_saved_with_the_keys_and_replay_to_the_same_frames(self):
        keys = os.path.join(self.folder, "run.keys")
        program = PtyProgram([DEMO, "--window", "960x720", "--screenshots", self.folder,
                              "--save-keys", keys, "--checks", "every 10"],
                             self.xvfb.env(), self.folder)
        self.addCleanup(program.close)
        program.read_until(INSTRUCTIONS)
        program.send(b"x")
        window = h.wait_window(self.xvfb, TITLE)
        time.sleep(0.3)
        h.send_key(self.xvfb, window, "F9")
        inspector = h.wait_window(self.xvfb, "Inspector")
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(inspector))
        h.send_key(self.xvfb, inspector, "space")
        time.sleep(0.2)

        def over(x, y):
            self.xvfb.run("xdotool", "mousemove", "--window", str(inspector), str(x), str(y))
            time.sleep(0.2)

        def said(text):
            deadline = time.monotonic() + 10
            while text not in program.stderr():
                self.assertLess(time.monotonic(), deadline, program.stderr())
                time.sleep(0.05)
            return re.findall(re.escape(text) + r"[^\r\n]*", program.stderr())[-1]

        # Register 0 (black) a little green, then a byte of the buffer the wave is made from.
        over(GRID_X + CELL // 2, GRID_Y + CELL // 2)
        h.send_key(self.xvfb, inspector, "2")
        h.send_key(self.xvfb, inspector, "2")
        colour = said("inspector: colour 0 = 0 2 0")
        over(BUFFER_X + 100, BUFFER_Y + 50)
        h.send_key(self.xvfb, inspector, "equal")
        poke = said("inspector: poke ")

        # Resumed, the machine takes them; Esc ends the run and the keys are saved.
        h.send_key(self.xvfb, inspector, "space")
        time.sleep(0.5)
        self.xvfb.run("xdotool", "windowfocus", "--sync", str(window))
        h.send_last_key(self.xvfb, window, "Escape")
        self.assertEqual(program.wait(15), 0, program.stderr())
        with open(keys) as f:
            saved = f.read()
        self.assertIn("\n" + colour[len("inspector: "):] + "\n", saved)
        self.assertIn("\n" + poke[len("inspector: "):] + "\n", saved)

        # The replay makes them at the same times: every saved frame is met.
        done = subprocess.run([DEMO, "--headless", "--keys", "@" + keys, "--check"],
                              cwd=self.folder, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        # Without the edits, the frames after them are not the same.
        edited = [l for l in saved.splitlines() if not l.startswith(("colour ", "poke "))]
        plain = os.path.join(self.folder, "plain.keys")
        with open(plain, "w") as f:
            f.write("\n".join(edited) + "\n")
        done = subprocess.run([DEMO, "--headless", "--keys", "@" + plain, "--check"],
                              cwd=self.folder, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 7, done.stderr)


if __name__ == "__main__":
    unittest.main()
