"""A blame run of the wave demo, headless, as a user would start one.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_SOURCE=. /usr/bin/python3 test_blame_run.py

Standard library only, for Debian's /usr/bin/python3.
"""

import os
import re
import shutil
import subprocess
import tempfile
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from source_lines import routine_write_lines  # noqa: E402

DEMO = os.path.abspath(os.environ.get("WAVE_DEMO", "wave_demo"))
SOURCE = os.path.abspath(os.environ.get("WAVE_SOURCE", "."))
SANITIZED = os.environ.get("WAVE_SANITIZED") == "1"
# Clang's line tables give some inlined moves line 0 or their neighbours'
# lines; there the writer is checked to be a line of the routine.
COARSE_LINES = os.environ.get("WAVE_CXX_COMPILER") == "Clang"
KEYS = "key Space; wait 35; key + x40; wait 70"
DRAWING_ROUTINE = "draw_cloned_frame"


def sections(text):
    """blame.txt as {heading: [entry lines]}."""
    out, heading = {}, None
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.startswith(" "):
            heading = line
            out[heading] = []
        else:
            out[heading].append(line.strip())
    return out


class BlameRun(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="blame-run-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def demo(self, *args):
        return subprocess.run([DEMO, "--headless", "--keys", KEYS] + list(args), cwd=self.folder,
                              capture_output=True, timeout=120)

    def dumped(self, *args):
        done = self.demo("--frames", "200", "--dump-state", "200", "state", *args)
        self.assertEqual(done.returncode, 0, done.stderr)
        return os.path.join(self.folder, "state", "frame-000200")

    @unittest.skipIf(SANITIZED, "the AddressSanitizer build refuses --blame")
    def test_the_dump_names_the_wave_routine_at_its_writes(self):
        expected = routine_write_lines(os.path.join(SOURCE, "wave_demo", "wave.cpp"), DRAWING_ROUTINE,
                                       any_line=COARSE_LINES)
        self.assertTrue(expected)
        with open(os.path.join(self.dumped("--blame"), "blame.txt"), encoding="utf-8") as f:
            report = sections(f.read())
        frame = report["frame A000:0000"]
        total = 0
        for entry in frame:
            pixels = re.match(r"(\d+) pixels, the last at refresh (\d+): (.*)", entry)
            self.assertIsNotNone(pixels, entry)
            total += int(pixels.group(1))
            self.assertGreater(int(pixels.group(2)), 150, entry)  # written as the wave moved
            writer = re.match(r".*%s\(\) \(wave_demo/wave\.cpp:(\d+)\) ← " % DRAWING_ROUTINE,
                              pixels.group(3))
            self.assertIsNotNone(writer, entry)
            self.assertIn(int(writer.group(1)), expected, entry)
        self.assertEqual(total, 64000)
        # The picture came from the loader; the colours from the palette it set.
        self.assertIn("gfx::pcx(", "\n".join(report["buffer virtualscreen 1000:0000"]))
        self.assertRegex(report["colour registers"][0], r"^0-255 written at refresh \d+ by gfx::set_pal\(")

    @unittest.skipIf(SANITIZED, "the AddressSanitizer build refuses --blame")
    def test_the_run_draws_what_it_draws_without(self):
        def state(folder, *args):
            done = self.demo("--frames", "200", "--dump-state", "every 50", folder, *args)
            self.assertEqual(done.returncode, 0, done.stderr)
            files = {}
            for frame in sorted(os.listdir(os.path.join(self.folder, folder))):
                for name in ("screen.png", "virtualscreen.png", "dac.txt"):
                    with open(os.path.join(self.folder, folder, frame, name), "rb") as f:
                        files[frame + "/" + name] = f.read()
            return files
        plain, blamed = state("plain"), state("blamed", "--blame")
        self.assertEqual(len(plain), 12)
        self.assertEqual(plain, blamed)

    def test_without_blame_no_blame_is_written(self):
        self.assertFalse(os.path.exists(os.path.join(self.dumped(), "blame.txt")))

    @unittest.skipUnless(SANITIZED, "only the AddressSanitizer build refuses --blame")
    def test_a_build_that_cannot_blame_says_so_in_one_line(self):
        done = self.demo("--blame", "--frames", "1")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(len(done.stderr.decode().splitlines()), 1, done.stderr)


if __name__ == "__main__":
    unittest.main()
