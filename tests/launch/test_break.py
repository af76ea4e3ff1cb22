"""--break on the real gallery, headless: a watchpoint on colour register 0
stops the fade scene at the refresh its trace shows for the write, and leaves
the state of that moment.

    GALLERY=build/release/gallery/gallery /usr/bin/python3 test_break.py

Standard library only, for Debian's /usr/bin/python3.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

GALLERY = os.path.abspath(os.environ.get("GALLERY", "gallery"))
FRAME_NS = 14268123
EXIT_WATCHPOINT_HIT = 8


def register_writes(trace_path, register):
    """(refresh, (r, g, b)) of every write the trace shows to `register`, in order."""
    writes = []
    index, step, latch = 0, 0, [0, 0, 0]
    with open(trace_path) as f:
        for line in f:
            m = re.match(r"(\d+)\.(\d{9}) out (03C8|03C9) ([0-9A-F]{2})$", line.strip())
            if not m:
                continue
            ns = int(m.group(1)) * 1_000_000_000 + int(m.group(2))
            value = int(m.group(4), 16)
            if m.group(3) == "03C8":
                index, step = value, 0
                continue
            latch[step] = value & 63
            step += 1
            if step == 3:
                if index == register:
                    writes.append((ns // FRAME_NS, tuple(latch)))
                index, step = (index + 1) % 256, 0
    return writes


class Break(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="break-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def gallery(self, *args):
        return subprocess.run([GALLERY, "--headless"] + list(args), cwd=self.folder,
                              capture_output=True, timeout=120)

    def test_colour_register_0_stops_the_fade_scene_at_the_write_the_trace_shows(self):
        frames = "2500"  # the picture faded in, register 0 flashed white
        done = self.gallery("--trace", "all.txt", "--frames", frames)
        self.assertEqual(done.returncode, 0, done.stderr)
        writes = register_writes(os.path.join(self.folder, "all.txt"), 0)
        self.assertTrue(writes, "the fade scene writes register 0")
        changes = [w for i, w in enumerate(writes) if w[1] != (writes[i - 1][1] if i else (0, 0, 0))]
        white = [w for w in writes if w[1] == (63, 63, 63)]
        self.assertTrue(changes and white, writes[:5])
        cases = [
            ("dac 0", writes[0]),
            ("dac 0 changes", changes[0]),
            ("dac 0 = 63 63 63", white[0]),
        ]
        for n, (watch, (refresh, colour)) in enumerate(cases):
            with self.subTest(watch=watch):
                out = "state-%d" % n
                done = self.gallery("--break", *watch.split(), "--frames", frames,
                                    "--dump-state", "100000", out)
                self.assertEqual(done.returncode, EXIT_WATCHPOINT_HIT, done.stderr)
                said = [l for l in done.stderr.decode().splitlines() if "break:" in l]
                self.assertEqual(len(said), 1, done.stderr)
                self.assertIn("colour register 0 written", said[0])
                self.assertIn("-> %d %d %d, at refresh %d " % (colour + (refresh,)), said[0])
                self.assertTrue(said[0].endswith("): %s (the state is in %s/hit-refresh-%06d/)"
                                                 % (watch, out, refresh)), said[0])
                state = os.path.join(self.folder, out, "hit-refresh-%06d" % refresh)
                with open(os.path.join(state, "machine.txt")) as f:
                    self.assertIn("refresh %d\n" % refresh, f.read())
                with open(os.path.join(state, "dac.txt")) as f:
                    rows = [l.split() for l in f if not l.startswith(("#", "mask"))]
                self.assertEqual(tuple(int(v) for v in rows[0][1:4]), colour, "the write is made")

    def test_a_memory_watchpoint_is_seen_at_the_next_call_and_nothing_hit_runs_on(self):
        done = self.gallery("--break", "write", "A000:7D00+320", "--frames", "400")
        self.assertEqual(done.returncode, EXIT_WATCHPOINT_HIT, done.stderr)
        self.assertRegex(done.stderr.decode(), r"break: A000:7[DE][0-9A-F]{2} written, [0-9A-F]{2} -> ")
        # Register 255 stays as it is in the first seconds: the run goes to its end.
        done = self.gallery("--break", "dac", "255", "=", "1", "2", "3", "--frames", "200")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn(b"break:", done.stderr)

    def test_a_state_that_cannot_be_written_is_named_and_ends_with_status_5(self):
        out = os.path.join(self.folder, "states")
        os.mkdir(out)
        # A file where the hit's folder would go.
        with open(os.path.join(out, "hit-refresh-000000"), "w") as f:
            f.write("in the way")
        done = self.gallery("--break", "dac", "0", "--frames", "100", "--dump-state", "100000", out)
        self.assertEqual(done.returncode, 5, done.stderr)
        lines = done.stderr.decode().splitlines()
        self.assertTrue(any("break: colour register 0 written" in l for l in lines), lines)
        self.assertTrue(any("break: the state was not written: " in l and "hit-refresh-000000" in l
                            for l in lines), lines)


if __name__ == "__main__":
    unittest.main()
