"""A run in a real window, saved with --save-keys and replayed headless.

The window's run is recorded losslessly (--record w.mkv) while xdotool types
and moves the mouse; the saved keys replayed with --headless --keys @FILE and
recorded the same way must give the same frames, each at the same refresh.
The two recordings are compared frame by frame with the video_frames tool.

    WAVE_DEMO=... GALLERY=... VIDEO_FRAMES=... WAVE_PICTURE=... GALLERY_PICTURES=... \\
        /usr/bin/python3 test_replay.py
"""

import glob
import os
import shutil
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from run_files import recolour_picture  # noqa: E402

WAVE_DEMO = os.environ.get("WAVE_DEMO", "wave_demo")
GALLERY = os.environ.get("GALLERY", "gallery")
VIDEO_FRAMES = os.environ.get("VIDEO_FRAMES", "video_frames")
PICTURE = os.environ.get("WAVE_PICTURE", "classifi.pcx")
PICTURES = os.environ.get("GALLERY_PICTURES", "gallery")


def apng_frames(path):
    """An animated PNG's frames as the video list has them: a line for each
    frame control chunk, then "# apng WxH" from its header."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, lines, size = 8, [], ""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            size = "%dx%d" % struct.unpack(">II", body[:8])
        elif kind == b"fcTL":
            lines.append("frame %d" % struct.unpack(">I", body[:4]))
        at += 12 + length
    return lines + ["# apng " + size]


class Replay(h.WindowTest):
    folder_prefix = "replay-"

    def frames(self, path):
        done = subprocess.run([VIDEO_FRAMES, path], capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return done.stdout.decode().splitlines()

    def window_run(self, program, title, drive, *extra):
        """Runs `program` in the window, recorded and its input saved, while
        drive(window, run) works it; the window's frames."""
        argv = [program, "--no-remember", "--record", "w.mkv", "--save-keys", "k.keys"] + list(extra)
        run = PtyProgram(argv, self.xvfb.env(), self.folder)
        self.addCleanup(run.close)
        drive(run)
        self.assertEqual(run.wait(30), 0, run.stderr())
        return self.frames(os.path.join(self.folder, "w.mkv"))

    def replayed(self, program):
        done = subprocess.run([program, "--headless", "--keys", "@k.keys", "--record", "r.mkv"],
                              cwd=self.folder, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return self.frames(os.path.join(self.folder, "r.mkv"))

    def assert_same_frames(self, shown, replayed):
        self.assertGreater(len(shown), 20)
        self.assertEqual(len(shown), len(replayed))
        for n, (a, b) in enumerate(zip(shown, replayed)):
            self.assertEqual(a, b, "frame %d: window %s, replay %s" % (n, a, b))

    def window(self, title):
        out = self.xvfb.run("xdotool", "search", "--sync", "--onlyvisible", "--name", title,
                            timeout=15)
        return int(out.split()[0])

    def test_the_demo_driven_with_keys_replays_frame_for_frame(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))

        def drive(run):
            run.read_until(b"velocita")
            run.send(b"x")  # the title waits for a key in the terminal
            window = self.window("Wave")
            time.sleep(0.5)
            # The wave moves from amplitude 8 on.
            self.xvfb.run("xdotool", "key", "--window", str(window), "--delay", "40",
                          *(["plus"] * 12))
            time.sleep(0.4)
            h.send_key(self.xvfb, window, "minus")
            time.sleep(0.3)
            self.xvfb.run("xdotool", "keydown", "--window", str(window), "plus")
            time.sleep(0.4)  # held: the keyboard repeats it
            self.xvfb.run("xdotool", "keyup", "--window", str(window), "plus")
            time.sleep(0.3)
            h.send_last_key(self.xvfb, window, "Escape")

        shown = self.window_run(WAVE_DEMO, "Wave", drive)
        saved = open(os.path.join(self.folder, "k.keys")).read()
        self.assertIn("key esc down", saved)
        self.assert_same_frames(shown, self.replayed(WAVE_DEMO))

    def drive_the_demo(self, run):
        run.read_until(b"velocita")
        run.send(b"x")  # the title waits for a key in the terminal
        window = self.window("Wave")
        time.sleep(0.3)
        self.xvfb.run("xdotool", "key", "--window", str(window), "--delay", "40", *(["plus"] * 12))
        # Long enough for three checks every 35 refreshes (1.5 s) with room to
        # spare, however quickly the window opened.
        time.sleep(1.2)
        h.send_last_key(self.xvfb, window, "Escape")

    def checked_in_window(self):
        """The saved keys replayed in the window under --check: status, stderr."""
        run = PtyProgram([WAVE_DEMO, "--no-remember", "--keys", "@k.keys", "--check"],
                         self.xvfb.env(), self.folder)
        self.addCleanup(run.close)
        return run.wait(60), run.stderr()

    def checked_headless(self):
        done = subprocess.run([WAVE_DEMO, "--headless", "--keys", "@k.keys", "--check"],
                              cwd=self.folder, capture_output=True, timeout=120)
        return done.returncode, done.stderr.decode(errors="replace")

    def test_a_window_run_saved_with_checks_fails_its_replay_once_a_colour_changes(self):
        picture = os.path.join(self.folder, "classifi.pcx")
        shutil.copy(PICTURE, picture)
        self.window_run(WAVE_DEMO, "Wave", self.drive_the_demo, "--checks", "every", "35")
        saved = open(os.path.join(self.folder, "k.keys")).read()
        self.assertGreaterEqual(saved.count("expect frame "), 3, saved)
        self.assertEqual(self.checked_headless(), (0, ""))
        self.assertEqual(self.checked_in_window(), (0, ""))

        recolour_picture(PICTURE, picture)
        for where, (status, err) in (("headless", self.checked_headless()),
                                     ("window", self.checked_in_window())):
            self.assertEqual(status, 7, (where, err))
            self.assertRegex(err, r"^wave_demo: key script line \d+: expected frame [0-9a-f]{64}, "
                             r"saw frame [0-9a-f]{64} \(the machine's state is in k\.keys\.line-\d+/\)\n$",
                             where)

    def test_a_window_run_with_standard_input_at_its_end_replays_frame_for_frame(self):
        shutil.copy(PICTURE, os.path.join(self.folder, "classifi.pcx"))
        # With the text kept out of the window, the title's key wait ends at the
        # end of standard input, at once, from /dev/null or a closed pipe; with
        # the one key a pipe holds, by that key.
        for name, stdin, data, ends in (("/dev/null", subprocess.DEVNULL, None, True),
                                        ("an empty pipe", subprocess.PIPE, b"", True),
                                        ("a pipe with a key", subprocess.PIPE, b"x", False)):
            for old in ("w.mkv", "k.keys"):
                if os.path.exists(os.path.join(self.folder, old)):
                    os.unlink(os.path.join(self.folder, old))
            proc = subprocess.Popen([WAVE_DEMO, "--no-remember", "--text-screen", "terminal",
                                     "--record", "w.mkv", "--save-keys", "k.keys"], cwd=self.folder, env=self.xvfb.env(),
                                    stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
            if data is not None:
                proc.stdin.write(data)
                proc.stdin.close()
            window = self.window("Wave")
            time.sleep(0.5)
            self.xvfb.run("xdotool", "key", "--window", str(window), "--delay", "40",
                          *(["plus"] * 12))
            time.sleep(0.5)
            h.send_last_key(self.xvfb, window, "Escape")
            proc.wait(timeout=30)
            err = proc.stderr.read().decode(errors="replace")
            proc.stderr.close()
            self.assertEqual(proc.returncode, 0, (name, err))
            with open(os.path.join(self.folder, "k.keys")) as f:
                saved = f.read()
            self.assertEqual("input ends" in saved, ends, (name, saved))
            self.assertRegex(saved, r"(?m)^calendar \d+$", name)
            self.assert_same_frames(self.frames(os.path.join(self.folder, "w.mkv")),
                                    self.replayed(WAVE_DEMO))

    def test_the_gallery_mouse_scene_driven_with_the_mouse_replays_frame_for_frame(self):
        for path in glob.glob(os.path.join(PICTURES, "*.pcx")):
            shutil.copy(path, self.folder)

        def drive(run):
            window = self.window("^Gallery")
            time.sleep(0.5)
            h.send_key(self.xvfb, window, "8")
            time.sleep(0.5)
            for x, y in [(100, 100), (300, 200), (420, 260), (500, 300)]:
                self.xvfb.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))
                time.sleep(0.15)
            self.xvfb.run("xdotool", "mousedown", "--window", str(window), "1")
            time.sleep(0.2)
            self.xvfb.run("xdotool", "mousemove", "--window", str(window), "350", "250")
            time.sleep(0.2)
            self.xvfb.run("xdotool", "mouseup", "--window", str(window), "1")
            time.sleep(0.2)
            self.xvfb.run("xdotool", "click", "--window", str(window), "3")
            time.sleep(0.3)
            h.close_window(self.xvfb, window)

        shown = self.window_run(GALLERY, "^Gallery", drive)
        saved = open(os.path.join(self.folder, "k.keys")).read()
        for statement in ("mouse left down", "mouse left up", "mouse right down", "close"):
            self.assertIn(statement, saved)
        self.assert_same_frames(shown, self.replayed(GALLERY))
        # Replayed in the window too, with nobody at the keys: the same again.
        run = PtyProgram([GALLERY, "--no-remember", "--keys", "@k.keys", "--record", "w2.mkv"],
                           self.xvfb.env(), self.folder)
        self.addCleanup(run.close)
        self.assertEqual(run.wait(60), 0, run.stderr())
        self.assert_same_frames(shown, self.frames(os.path.join(self.folder, "w2.mkv")))

    def test_f10_records_in_the_format_asked_for(self):
        for path in glob.glob(os.path.join(PICTURES, "*.pcx")):
            shutil.copy(path, self.folder)
        for fmt, shape in [("mp4", "h264 1440x1080 1/125875"), ("mkv", "ffv1 320x200"),
                           ("apng", "apng 320x200"), ("png", "apng 320x200")]:
            run = PtyProgram([GALLERY, "--no-remember", "--record-format", fmt],
                               self.xvfb.env(), self.folder)
            self.addCleanup(run.close)
            window = self.window("^Gallery")
            h.send_key(self.xvfb, window, "F10")
            h.wait_window(self.xvfb, r"^Gallery.*\(recording\)")
            time.sleep(0.5)
            h.send_key(self.xvfb, window, "space")
            time.sleep(0.5)
            h.send_key(self.xvfb, window, "F10")
            h.send_last_key(self.xvfb, window, "Escape")
            self.assertEqual(run.wait(30), 0, run.stderr())
            self.assertIn("recording to recording-0001.%s" % fmt, run.stderr())
            path = os.path.join(self.folder, "recording-0001." + fmt)
            frames = apng_frames(path) if shape.startswith("apng") else self.frames(path)
            self.assertIn(shape, frames[-1])
            self.assertGreater(len(frames), 2)
            os.remove(path)


if __name__ == "__main__":
    unittest.main()
