"""Joysticks through key scripts, read by a small program (joystick_probe.cpp)
through port 201h and interrupt 15h AH=84h, run headless as a user runs it,
then saved with --save-keys and replayed.

    JOYSTICK_PROBE=build/release/tests/launch/joystick_probe /usr/bin/python3 test_joystick_probe.py
"""

import os
import shutil
import subprocess
import tempfile
import unittest

PROBE = os.environ.get("JOYSTICK_PROBE", "joystick_probe")
MS = 14.268123  # a refresh


def parse(out):
    """(port buttons, BIOS buttons, read count, (ax, bx, cx, dx)) a refresh."""
    rows = []
    for line in out.decode().splitlines():
        words = line.split()
        rows.append((int(words[1], 16), int(words[2], 16), int(words[4]),
                     tuple(int(v) for v in words[6:10])))
    return rows


class JoystickProbe(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="joystick-probe-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def run_probe(self, *args):
        done = subprocess.run([PROBE, "--headless", *args], cwd=self.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        return parse(done.stdout)

    def test_what_the_script_does_is_what_the_program_reads(self):
        keys = ("joystick 0 255; button 1 down; wait 1; joystick 255 128; button 1 up; "
                "button 4 down; wait 1; joystick 2 unplugged; wait 1; joystick 1 unplugged")
        rows = self.run_probe("--keys", keys)
        self.assertEqual(len(rows), 4)
        # Pressed buttons read 0: button 1 (bit 4), then button 4 (bit 7).
        self.assertEqual([(p, b) for p, b, _, _ in rows], [(0xE, 0xE), (0x7, 0x7), (0x7, 0x7),
                                                           (0x7, 0x7)])
        self.assertEqual(rows[0][3], (0, 255, 128, 128), "the second stick is named: plugged")
        self.assertEqual(rows[1][3], (255, 128, 128, 128))
        self.assertEqual(rows[2][3], (255, 128, 0, 0), "pulled out: no position")
        self.assertEqual(rows[3][3], (0, 0, 0, 0))
        # The axis times 24.2 us at the near end, 1.1 ms at the far: 1 us a read.
        self.assertLess(rows[0][2], 40)
        self.assertGreater(rows[1][2], 1000)
        self.assertEqual(rows[3][2], 5000, "a stick not plugged in never times out")

    def test_a_run_without_joystick_statements_has_no_stick(self):
        rows = self.run_probe("--keys", "wait 5")
        self.assertEqual(rows[0][:2], (0xF, 0xF))
        self.assertEqual(rows[0][3], (0, 0, 0, 0))

    def test_saved_keys_replay_the_same_reads(self):
        keys = "joystick 40 200; wait 1; button 2 down; joystick 2 10 20; wait 1; button 2 up"
        saved = os.path.join(self.folder, "run.keys")
        live = self.run_probe("--keys", keys, "--save-keys", saved)
        with open(saved) as f:
            text = f.read()
        for line in ("joystick 1 40 200\n", "button 2 down\n", "joystick 2 10 20\n", "button 2 up\n"):
            self.assertIn(line, text)
        self.assertEqual(self.run_probe("--keys", "@" + saved), live)


if __name__ == "__main__":
    unittest.main()
