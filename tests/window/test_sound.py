"""The sound as a listener has it: the chime example in a real window under
Xvfb and in a terminal, its sound played through SDL's audio.

With no sound device the run says so in one line and goes on silent: ALSA,
told of a card no computer has, would print eight lines of its own. With SDL's
disk driver the window's device writes what it plays to a file, which holds
the samples the headless run records (`--record x.wav`), bit for bit, in
order: the device runs a little ahead of real time (SDL_DISKAUDIODELAY), so
where it finds nothing queued it plays silence between two batches; the sound
is never changed, and left out only where it would be heard late: what the
machine made while it caught up with the window's opening, and after a stall.

    CHIME=build/release/docs/examples/chime/chime /usr/bin/python3 test_sound.py
"""

import array
import os
import re
import subprocess
import sys
import time
import unittest
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_display as h  # noqa: E402
from pty_program import PtyProgram  # noqa: E402

CHIME = os.environ.get("CHIME", "chime")
RATE = 48000
# Machine time as the headless machine keeps it (a key script's stepped clock),
# the window open from the start on the text screen.
RUN = ["--seconds", "6", "--keys", "wait 1", "--text-screen", "window", "--no-remember"]
NO_DEVICE = {"SDL_AUDIODRIVER": "alsa", "ALSA_CARD": "no_such_card"}
NO_DEVICE_LINE = re.compile(r"^chime: no sound device \(.+\): the run goes on silent$")


def pieces_of(played, recorded, window=32):
    """Where each stretch of `played` that is not silence is found in
    `recorded`, searching only forward: [(played at, recorded at, length)];
    and how many samples of sound were found nowhere."""
    rec = recorded.tobytes()
    found, lost = [], 0
    j, p = 0, 0
    while j + window <= len(played):
        if played[j] == 0:
            j += 1
            continue
        at = rec.find(played[j:j + window].tobytes(), 2 * p)
        while at >= 0 and at % 2:
            at = rec.find(played[j:j + window].tobytes(), at + 1)
        if at < 0:
            lost += 1
            j += 1
            continue
        k = at // 2
        n = window
        while j + n < len(played) and k + n < len(recorded) and played[j + n] == recorded[k + n]:
            n += 1
        found.append((j, k, n))
        j, p = j + n, k + n
    return found, lost


def first_sound(samples):
    return next(i for i, v in enumerate(samples) if v != 0)


class SoundTest(h.WindowTest):
    folder_prefix = "sound-test-"

    def run_chime(self, *args, env=None, timeout=30):
        return subprocess.run([CHIME, *args], cwd=self.folder, env=self.xvfb.env(**(env or {})),
                              capture_output=True, timeout=timeout)

    def test_without_a_sound_device_one_line_is_said_and_the_run_goes_on(self):
        # Sound is on by default, in the window and in the terminal alike.
        done = self.run_chime(*RUN, env=NO_DEVICE)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stderr.decode(errors="replace").splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], NO_DEVICE_LINE)

        env = dict(os.environ, TERM="xterm-256color", **NO_DEVICE)
        env.pop("DISPLAY", None)
        with PtyProgram([CHIME, "--video", "terminal", "--seconds", "2"], env,
                        self.folder) as terminal:
            self.assertEqual(terminal.wait(30), 0, terminal.stderr())
            lines = terminal.stderr().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], NO_DEVICE_LINE)

    def test_off_unpaced_or_headless_no_device_is_looked_for(self):
        for args in (["--audio", "off"], ["--unpaced"]):
            done = self.run_chime(*RUN, *args, env=NO_DEVICE)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"", args)
        done = self.run_chime("--headless", "--seconds", "1", env=NO_DEVICE)
        self.assertEqual((done.returncode, done.stderr), (0, b""))

    def test_the_window_plays_the_samples_the_headless_run_records(self):
        played_file = os.path.join(self.folder, "played.raw")
        done = self.run_chime(*RUN, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": played_file,
                                         "SDL_DISKAUDIODELAY": "4"})
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.run_chime("--headless", "--seconds", "6", "--keys", "wait 1", "--record",
                              "headless.wav")
        self.assertEqual(done.returncode, 0, done.stderr)
        with wave.open(os.path.join(self.folder, "headless.wav")) as w:
            self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()), (1, 2, RATE))
            recorded = array.array("h", w.readframes(w.getnframes()))
        with open(played_file, "rb") as f:
            played = array.array("h", f.read())
        if sys.byteorder != "little":
            recorded.byteswap()  # a WAV is little-endian; the device's file is the machine's

        found, lost = pieces_of(played, recorded)
        self.assertTrue(found, "none of the headless run's sound was played")
        # Everything played is the headless run's sound, in order, nothing changed.
        self.assertEqual(lost, 0, "%d samples played that the headless run never made" % lost)
        left_out = 0
        for (j0, k0, n0), (j1, k1, _) in zip(found, found[1:]):
            self.assertGreaterEqual(j1, j0 + n0)
            self.assertGreaterEqual(k1, k0 + n0, "sound played twice or out of order")
            # Between two pieces silence was put in where the device found
            # nothing queued; sound is left out only after a stall of the
            # machine (it would be heard late), which a loaded computer has.
            left_out += sum(1 for v in recorded[k0 + n0:k1] if v != 0)
        start = found[0][1] - first_sound(recorded)
        end = len(recorded) - (found[-1][1] + found[-1][2])
        matched = sum(n for _, _, n in found)
        span = found[-1][1] + found[-1][2] - found[0][1]
        print("\n%d of %d samples matched exactly in %d pieces, %d of sound left out between "
              "them; the first %d (%.0f ms, made while the machine caught up with the window's "
              "opening) and the last %d not played" % (matched, len(recorded), len(found),
                                                       left_out, start, start * 1000 / RATE, end),
              file=sys.stderr)
        self.assertLess(start, 3 * RATE, "the first %d samples were not played" % start)
        self.assertLess(end, RATE // 10, "the last %d samples were not played" % end)
        self.assertLess(left_out, span // 20, "more than 5 %% of the sound left out")

    def test_f8_mutes_and_unmutes_and_the_title_says_so(self):
        played_file = os.path.join(self.folder, "played.raw")
        env = self.xvfb.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=played_file,
                            SDL_DISKAUDIODELAY="4")
        proc = subprocess.Popen([CHIME, "--seconds", "8", "--no-remember"], cwd=self.folder,
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            window = h.wait_window(self.xvfb, "Chime")
            time.sleep(1)  # a note or two heard first
            h.send_key(self.xvfb, window, "F8")
            h.wait_window(self.xvfb, r"Chime \(muted\)")
            time.sleep(1)
            h.send_key(self.xvfb, window, "F8")
            h.wait_window(self.xvfb, "Chime")
            self.assertEqual(proc.wait(30), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait(5)
        with open(played_file, "rb") as f:
            played = array.array("h", f.read())
        # The chime sounds all the time; muted, the device plays silence.
        longest, run = 0, 0
        for v in played[first_sound(played):]:
            run = run + 1 if v == 0 else 0
            longest = max(longest, run)
        self.assertGreater(longest, RATE // 2, "no half second of silence while muted")
        sound_after = any(played[-RATE:])
        self.assertTrue(sound_after, "the sound did not come back after the second F8")


if __name__ == "__main__":
    unittest.main()
