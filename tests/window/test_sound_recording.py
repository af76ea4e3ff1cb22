"""Recordings with sound in a real window under Xvfb.

The chime run paced in the window with --record, its input saved, and the
saved run replayed headless give the same sound sample for sample, and the
same frames: both recordings are on machine time. Unpaced, the window's run
is the headless run itself, sound and all. F10 pressed during
a run records the sound too, from the first frame it records.

    CHIME=... SOUND_SAMPLES=... VIDEO_FRAMES=... /usr/bin/python3 test_sound_recording.py
"""

import glob
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402

CHIME = os.environ.get("CHIME", "chime")
SOUND_SAMPLES = os.environ.get("SOUND_SAMPLES", "sound_samples")
VIDEO_FRAMES = os.environ.get("VIDEO_FRAMES", "video_frames")


class SoundRecording(h.WindowTest):
    folder_prefix = "sound-recording-"

    def described(self, tool, name):
        done = subprocess.run([tool, os.path.join(self.folder, name)], capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return done.stdout.decode().split()

    def in_window(self, *args):
        run = PtyProgram([CHIME, "--no-remember"] + list(args), self.xvfb.env(), self.folder)
        self.addCleanup(run.close)
        return run

    def test_a_paced_window_run_records_the_sound_its_headless_replay_makes(self):
        run = self.in_window("--seconds", "2.5", "--record", "w.mkv", "--save-keys", "k.keys")
        self.assertEqual(run.wait(30), 0, run.stderr())
        done = subprocess.run([CHIME, "--headless", "--keys", "@k.keys", "--record", "h.mkv"],
                              cwd=self.folder, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        window, headless = self.described(SOUND_SAMPLES, "w.mkv"), self.described(SOUND_SAMPLES, "h.mkv")
        self.assertEqual(window[:3], ["flac", "48000", "1"])
        self.assertGreater(int(window[6]), 2000, "the scale is heard")
        self.assertEqual(window, headless)
        self.assertEqual(self.described(VIDEO_FRAMES, "w.mkv"), self.described(VIDEO_FRAMES, "h.mkv"))

    def test_an_unpaced_window_run_records_the_headless_runs_sound(self):
        run = self.in_window("--unpaced", "--seconds", "2.5", "--record", "u.mkv")
        self.assertEqual(run.wait(30), 0, run.stderr())
        done = subprocess.run([CHIME, "--headless", "--seconds", "2.5", "--record", "h.mkv"],
                              cwd=self.folder, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        self.assertEqual(self.described(SOUND_SAMPLES, "u.mkv"), self.described(SOUND_SAMPLES, "h.mkv"))

    def test_f10_records_the_sound_from_its_first_frame(self):
        run = self.in_window("--seconds", "3", "--record-format", "mkv")
        window = h.wait_window(self.xvfb, "Chime")
        time.sleep(0.5)
        h.send_key(self.xvfb, window, "F10")
        time.sleep(1.0)
        h.send_key(self.xvfb, window, "F10")
        self.assertEqual(run.wait(30), 0, run.stderr())
        recordings = glob.glob(os.path.join(self.folder, "recording-*.mkv"))
        self.assertEqual(len(recordings), 1, os.listdir(self.folder))
        codec, rate, channels, start, count, _, loudest = self.described(SOUND_SAMPLES, recordings[0])
        self.assertEqual((codec, rate, channels, float(start)), ("flac", "48000", "1", 0.0))
        # As long as the frames: about the second between the presses.
        frames = self.described(VIDEO_FRAMES, recordings[0])
        self.assertGreater(int(count), 48000 // 2)
        self.assertLess(int(count), 48000 * 3)
        self.assertGreater(len(frames), 4)
        self.assertGreater(int(loudest), 2000, "the chime is heard in it")


if __name__ == "__main__":
    unittest.main()
