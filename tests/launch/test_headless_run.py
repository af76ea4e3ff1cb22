"""The real wave demo run without a display, as a user would run it.

    WAVE_DEMO=build/release/wave_demo/wave_demo /usr/bin/python3 test_headless_run.py

Standard library and PIL only, for Debian's /usr/bin/python3.
"""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from run_files import gif_problem, recolour_picture, trace_problem  # noqa: E402
from wave_demo_program import still_frame  # noqa: E402

DEMO = os.path.abspath(os.environ.get("WAVE_DEMO", "wave_demo"))
PICTURE = os.path.join(os.path.dirname(DEMO), "classifi.pcx")
BANNER = b"Zephalux Effect - Coded by KORVID (Velindro)\n"
INSTRUCTIONS = b"PREMERE (+) o (-) per incrementare o decrementare la velocita."
FRAME_MS = 14.268123
README_GIF = os.environ.get("WAVE_README_GIF", "docs/wave.gif")
# The command the README gives for its recording.
README_KEYS = "key Space; wait 35; key + x40; wait 105; key Esc"


def gif_frames(path):
    """(RGB image, duration in ms) of every frame, as a viewer shows them."""
    with Image.open(path) as image:
        frames = []
        for index in range(image.n_frames):
            image.seek(index)
            frames.append((image.convert("RGB"), image.info["duration"]))
    return frames


def still_picture():
    """The demo's first frame at amplitude 0, as an image."""
    out = Image.new("RGB", (320, 200))
    out.putdata([colour for row in still_frame(PICTURE) for colour in row])
    return out


class HeadlessRun(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="headless-run-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start(self, *args, program=DEMO):
        # Standard input stays open and silent: a run that read it would hang.
        proc = subprocess.Popen([program, "--headless", *args], cwd=self.folder, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc

    def run_demo(self, *args, program=DEMO):
        proc = self.start(*args, program=program)
        out, err = proc.communicate(timeout=30)
        return proc.returncode, out, err.decode()

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_stdout_is_live_and_the_script_ends_the_demo(self):
        proc = self.start("--keys", "key Space")  # no Esc: runs until stopped
        self.assertEqual(proc.stdout.read(len(BANNER)), BANNER, "printed while the program runs")
        proc.send_signal(signal.SIGINT)
        _, err = proc.communicate(timeout=30)
        self.assertEqual(proc.returncode, -signal.SIGINT, "ended by the signal, as a shell expects")
        self.assertEqual(err.decode(), "wave_demo: this run ends only when the program does, or on "
                         "Ctrl+C: no --frames, --seconds, or Esc in --keys\n", "said once, at start")

        status, out, err = self.run_demo("--keys", "key Space; wait 10; key Esc")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, BANNER + INSTRUCTIONS)

    def test_frames_and_seconds_end_the_run(self):
        for limit, ms in ((("--frames", "30"), 30 * FRAME_MS), (("--seconds", "1.5"), 1500)):
            gif = self.path("limit.gif")
            status, _, err = self.run_demo("--keys", "key Space; key + x100", "--record", gif, *limit)
            self.assertEqual((status, err), (0, "wave_demo: recording saved to %s\n" % gif), limit)
            total = sum(d for _, d in gif_frames(gif))
            self.assertLessEqual(abs(total - ms), 20, (limit, total))

    def test_the_recording_matches_the_frames(self):
        gif = self.path("wave.gif")
        status, _, err = self.run_demo("--keys", "key Space; wait 35; key + x20; wait 70; key Esc", "--record", gif)
        self.assertEqual((status, err), (0, "wave_demo: recording saved to %s\n" % gif))
        frames = gif_frames(gif)
        for image, duration in frames:
            self.assertEqual(image.size, (320, 200))
            self.assertGreaterEqual(duration, 20)
        # Still until the eighth +: its press begins after 35 + 7 x 3 refreshes.
        self.assertEqual(list(frames[0][0].getdata()), list(still_picture().getdata()))
        self.assertGreaterEqual(frames[0][1], (35 + 7 * 3) * FRAME_MS - 20)
        # Then the wave moves: every 20 ms slot a new frame (50 a second).
        moving = frames[1:]
        self.assertGreater(len(moving), 50)
        self.assertTrue(all(d == 20 for _, d in moving[:-1]), [d for _, d in moving])
        total = sum(d for _, d in frames)
        self.assertLessEqual(abs(total - (35 + 60 + 70 + 2) * FRAME_MS), 40, total)

    def test_the_dump_of_the_banner_holds_its_two_lines(self):
        dump = self.path("banner")
        status, _, err = self.run_demo("--keys", "wait 5; key Space; wait 5; key Esc",
                                       "--dump-state", "1", dump)
        self.assertEqual((status, err), (0, ""))
        frame = os.path.join(dump, "frame-000001")
        with open(os.path.join(frame, "text.txt"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.assertEqual(lines[1:4], [BANNER.decode().rstrip("\n"), INSTRUCTIONS.decode(), ""])
        self.assertEqual(lines[27], "07" * 80, "light grey on black")
        with open(os.path.join(frame, "machine.txt")) as f:
            self.assertIn("mode 03h\n", f.read())
        with Image.open(os.path.join(frame, "text.png")) as text:
            self.assertEqual((text.size, text.mode, text.info.get("aspect")), ((720, 400), "P", (27, 20)))
            self.assertGreater(len(set(text.crop((0, 0, 720, 32)).getdata())), 1, "the lines are drawn")
            self.assertEqual(set(text.crop((0, 32, 720, 400)).getdata()), {0}, "the rest is blank")

    def test_picture_waves_the_file_named_or_black_with_one_line(self):
        own = os.path.join(os.path.dirname(DEMO), "..", "gallery", "mare.pcx")
        with open(self.path("short.pcx"), "wb") as f:
            f.write(b"hello")
        with open(self.path("small.pcx"), "wb") as f:  # a 100 x 100 PCX, header and palette only
            header = bytearray(128)
            header[0:4] = bytes([10, 5, 1, 8])
            header[8:12] = bytes([99, 0, 99, 0])
            header[65] = 1
            f.write(bytes(header) + bytes(100) + b"\x0c" + bytes(768))
        os.mkdir(self.path("folder.pcx"))
        loaded = list(Image.open(own).getdata()) if os.path.exists(own) else None
        cases = [  # (--picture, the buffer: the file's pixels or black, stdout's end, stderr)
            (own, loaded, INSTRUCTIONS, ""),
            ("nosuch.pcx", None, b"Errore: Impossibile trovare il file : nosuch.pcx", ""),
            ("short.pcx", None, INSTRUCTIONS, "wave_demo: --picture short.pcx: too short for a PCX "
             "picture; the wave runs on a black picture, as without one\n"),
            ("small.pcx", None, INSTRUCTIONS, "wave_demo: --picture small.pcx: a 100 x 100 picture, "
             "not 320 x 200; the wave runs on a black picture, as without one\n"),
            ("folder.pcx", None, INSTRUCTIONS, "wave_demo: --picture folder.pcx: not a regular file; "
             "the wave runs on a black picture, as without one\n"),
        ]
        for picture, pixels, out_ends, says in cases:
            with self.subTest(picture=os.path.basename(picture)):
                if picture == own and loaded is None:
                    self.skipTest("the gallery's pictures are not built")
                dump = self.path("state-" + os.path.basename(picture))
                status, out, err = self.run_demo("--picture", picture, "--keys", "key Space; wait 5; key Esc",
                                                 "--dump-state", "3", dump)
                self.assertEqual((status, err), (0, says))
                self.assertTrue(out.endswith(out_ends), out)
                with Image.open(os.path.join(dump, "frame-000003", "virtualscreen.png")) as buffer:
                    self.assertEqual(list(buffer.getdata()), pixels or [0] * 64000)

    def test_the_state_dump_holds_the_recorded_frame(self):
        gif, dump = self.path("wave.gif"), self.path("state")
        status, _, err = self.run_demo("--keys", "key Space; key + x20; wait 70; key Esc",
                                       "--record", gif, "--frames", "100", "--dump-state", "100", dump)
        self.assertEqual((status, err), (0, "wave_demo: recording saved to %s\n" % gif))
        frame = os.path.join(dump, "frame-000100")
        screen = Image.open(os.path.join(frame, "screen.png"))
        self.assertEqual((screen.size, screen.mode), ((320, 200), "P"))
        # The last frame of the recording is the one dumped, colours and all.
        self.assertEqual(list(screen.convert("RGB").getdata()), list(gif_frames(gif)[-1][0].getdata()))
        # The off-screen buffer holds the picture as loaded, index for index.
        buffer = Image.open(os.path.join(frame, "virtualscreen.png"))
        self.assertEqual(list(buffer.getdata()), list(Image.open(PICTURE).getdata()))
        with open(os.path.join(frame, "heap.txt")) as f:
            self.assertIn("1000 64640 virtualscreen\n", f.read())
        with open(os.path.join(frame, "machine.txt")) as f:
            self.assertIn("frames 100\n", f.read())
        # A list it cannot read is refused before the program starts.
        status, out, err = self.run_demo("--dump-state", "every x", dump)
        self.assertEqual((status, out), (2, b""))
        self.assertIn("every", err)

    def test_the_trace_has_a_line_per_event(self):
        trace = self.path("trace.txt")
        status, _, err = self.run_demo("--keys", "key Space", "--frames", "5", "--trace", trace)
        self.assertEqual((status, err), (0, ""))
        with open(trace) as f:
            lines = f.read().splitlines()
        line = re.compile(r"^\d+\.\d{9} (in [0-9A-F]{4} [0-9A-F]{2}|out [0-9A-F]{4} [0-9A-F]{2}"
                          r"|int [0-9A-F]{2}( ax=[0-9A-F]{4} bx=[0-9A-F]{4} cx=[0-9A-F]{4} dx=[0-9A-F]{4}"
                          r" ->)( ax=[0-9A-F]{4} bx=[0-9A-F]{4} cx=[0-9A-F]{4} dx=[0-9A-F]{4})|delay \d+)$")
        self.assertTrue(all(line.match(l) for l in lines), [l for l in lines if not line.match(l)][:3])
        self.assertEqual(lines[0], "0.000000000 int 10 ax=0013 bx=0000 cx=0000 dx=0000 -> "
                                   "ax=0013 bx=0000 cx=0000 dx=0000")
        # Five frames: the palette load's retrace wait shows the first (three
        # reads: in a retrace at 0, still in it, then its end), then one
        # keyboard read a frame shows the next four.
        self.assertEqual(len([l for l in lines if " in 03DA " in l]), 3)
        self.assertEqual(len([l for l in lines if " in 0060 " in l]), 4)
        times = [float(l.split()[0]) for l in lines]
        self.assertEqual(times, sorted(times))

        status, _, _ = self.run_demo("--keys", "key Space", "--frames", "5", "--trace", trace,
                                     "--trace-filter", "int")
        with open(trace) as f:
            self.assertEqual(f.read(), "0.000000000 int 10 ax=0013 bx=0000 cx=0000 dx=0000 -> "
                                       "ax=0013 bx=0000 cx=0000 dx=0000\n")

    def test_a_closed_standard_descriptor_takes_no_file_of_the_run(self):
        # Closed at start, standard output or error is no file's number: what
        # is printed there goes nowhere, and every file of the run stays whole.
        gif, trace = self.path("closed.gif"), self.path("closed.txt")
        saved = "wave_demo: recording saved to %s\n" % gif
        for closed, out_expected, err_expected in ((1, b"", saved), (2, BANNER + INSTRUCTIONS, "")):
            with self.subTest(closed=closed):
                done = subprocess.run([DEMO, "--headless", "--keys", "key Space; key + x30; key Esc",
                                       "--record", gif, "--trace", trace],
                                      cwd=self.folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=30,
                                      preexec_fn=lambda fd=closed: os.close(fd))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual((done.stdout, done.stderr.decode()), (out_expected, err_expected))
                self.assertIsNone(gif_problem(gif))
                self.assertIsNone(trace_problem(trace))

    def test_every_limit_is_checked_before_the_program_starts(self):
        with open(self.path("passwords"), "w") as f:
            f.write("root:x:0:0:root:/root:/bin/bash\n")
        cases = [(("--shots", "every 50", "nosuch/"), "--shots: there is no folder nosuch/"),
                 (("--dump-state", "1", "a/b/c"), "--dump-state: there is no folder a/b"),
                 (("--record", "nosuch/run.gif"), "--record: there is no folder nosuch"),
                 (("--trace", "nosuch/t.txt"), "--trace: there is no folder nosuch"),
                 (("--record", "run.mp4", "--record-size", "8192x8192"), "at most 4096x3072 pixels"),
                 (("--record-size", "0x0"), "even sides from 2 to 4096"),
                 (("--keys", "@passwords"), "passwords is not a key script")]
        for args, says in cases:
            with self.subTest(args=args):
                status, out, err = self.run_demo("--frames", "200", *args)
                self.assertEqual((status, out), (2, b""), "refused before the program starts: " + err)
                self.assertIn(says, err)
                self.assertNotIn("root:", err, "a file's contents are not repeated")
                self.assertTrue(all(l.startswith("wave_demo: ") for l in err.splitlines()), err)
                self.assertEqual(sorted(os.listdir(self.folder)), ["passwords"])
        # The window's folder too, before the display is looked for.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([DEMO, "--screenshots", "nosuch"], cwd=self.folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn(b"--screenshots: there is no folder nosuch", done.stderr)

    def test_bytes_from_outside_never_reach_the_terminal(self):
        env = dict(os.environ, PC_VIDEO="\x1b[31mred", PC_PRESENT="\x1b]0;title\x07")
        cases = [(env, (), 0, [b"ignoring PC_VIDEO=\\x1b[31mred: it is window or terminal",
                               b"ignoring PC_PRESENT=\\x1b]0;title\\x07:"]),
                 # A path with an ESC in it, in a message made far from the options.
                 (os.environ, ("--trace", "/proc/\x1b[31m.txt"), 2, [b"cannot create /proc/\\x1b[31m.txt"]),
                 (os.environ, ("--shots", "1", "\x1b[2J"), 2, [b"no folder \\x1b[2J"])]
        for environment, args, status, said in cases:
            with self.subTest(args=args):
                done = subprocess.run([DEMO, "--headless", "--frames", "2", *args], cwd=self.folder,
                                      env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                                      timeout=30)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertNotIn(b"\x1b", done.stderr)
                for line in said:
                    self.assertIn(line, done.stderr)

    def test_one_file_named_by_two_outputs_is_refused(self):
        for second in ("same.out", "./same.out", os.path.join("..", os.path.basename(self.folder), "same.out")):
            with self.subTest(second=second):
                status, out, err = self.run_demo("--record", "same.out", "--trace", second, "--frames", "5")
                self.assertEqual((status, out), (2, b""), "refused before the program starts")
                self.assertEqual(err, "wave_demo: --record and --trace both name same.out: "
                                      "give each a file of its own\n")
                self.assertFalse(os.path.exists(self.path("same.out")))
        # A link to where the other output will be, not made yet.
        os.symlink("a.gif", self.path("alias.gif"))
        status, _, err = self.run_demo("--record", "a.gif", "--trace", "alias.gif", "--frames", "5")
        self.assertEqual((status, err), (2, "wave_demo: --record and --trace both name a.gif: "
                                            "give each a file of its own\n"))
        self.assertEqual(os.listdir(self.folder), ["alias.gif"])

    def test_what_an_output_may_not_be_is_refused_before_the_run(self):
        """As root: a link another user put in a sticky folder anyone may write,
        leading to a file only root may write, is not followed, whatever
        fs.protected_symlinks says; nor is a link to a block device."""
        if os.geteuid() != 0:
            self.skipTest("needs root: links of another owner, device nodes")
        shared = self.path("tmp")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        victim = self.path("root-only")
        with open(victim, "wb") as f:
            f.write(b"root's own")
        os.chmod(victim, 0o600)
        os.symlink(victim, os.path.join(shared, "x.gif"))
        os.lchown(os.path.join(shared, "x.gif"), 1234, 1234)
        os.mknod(self.path("disk"), stat.S_IFBLK | 0o600, os.makedev(7, 250))
        os.symlink("disk", self.path("disk.gif"))
        cases = [(os.path.join(shared, "x.gif"), "put there by another user: not followed"),
                 (self.path("disk.gif"), "(a link to %s): it is a block device, not a file" % self.path("disk"))]
        for output, says in cases:
            for option in ("--record", "--trace", "--save-keys"):
                with self.subTest(output=output, option=option):
                    status, out, err = self.run_demo(option, output, "--frames", "5")
                    self.assertEqual((status, out), (2, b""), err)
                    lines = err.splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn("cannot write %s" % output, lines[0])
                    self.assertIn(says, lines[0])
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"root's own")
        self.assertTrue(stat.S_ISBLK(os.stat(self.path("disk")).st_mode))
        self.assertEqual(sorted(os.listdir(shared)), ["x.gif"])

    def test_the_picture_is_found_from_any_folder(self):
        status, out, _ = self.run_demo("--keys", "key Space; key Esc")
        self.assertEqual(status, 0)
        self.assertNotIn(b"Errore", out)
        # A copy of the program with no data folder beside it says so.
        alone = os.path.join(self.folder, "bin")
        os.mkdir(alone)
        shutil.copy(DEMO, alone)
        status, out, _ = self.run_demo("--keys", "key Space; key Esc", program=os.path.join(alone, "wave_demo"))
        self.assertEqual(status, 0)
        self.assertIn(b"Errore: Impossibile trovare il file : classifi.pcx", out)

    def test_the_readme_recording_is_what_its_command_makes(self):
        gif = self.path("wave.gif")
        status, _, err = self.run_demo("--record", gif, "--keys", README_KEYS)
        self.assertEqual((status, err), (0, "wave_demo: recording saved to %s\n" % gif))
        with open(gif, "rb") as made, open(README_GIF, "rb") as committed:
            self.assertEqual(made.read(), committed.read(),
                             "regenerate docs/wave.gif with the README's command")
        self.assertLess(os.path.getsize(README_GIF), 2_000_000)

    def test_a_run_saved_with_checks_fails_its_replay_once_a_colour_changes(self):
        status, _, err = self.run_demo("--keys", "key Space; wait 60; key + x12; wait 100; key Esc",
                                       "--save-keys", "run.keys", "--checks", "every", "35")
        self.assertEqual((status, err), (0, ""))
        with open(self.path("run.keys")) as f:
            saved = f.read()
        checks = re.findall(r"^expect frame [0-9a-f]{64}$", saved, re.M)
        self.assertGreaterEqual(len(checks), 4, saved)
        self.assertGreater(len(set(checks)), 2, "the wave moves: the frames differ")

        status, _, err = self.run_demo("--keys", "@run.keys", "--check")
        self.assertEqual((status, err), (0, ""), "the same run meets every expectation")

        recolour_picture(PICTURE, self.path("classifi.pcx"))  # found first in the current folder
        status, _, err = self.run_demo("--keys", "@run.keys", "--check")
        self.assertEqual(status, 7, err)
        line = err.splitlines()
        self.assertEqual(len(line), 1, err)
        first = saved.splitlines().index(checks[0]) + 1
        self.assertRegex(line[0], r"^wave_demo: key script line %d: expected frame [0-9a-f]{64}, "
                         r"saw frame [0-9a-f]{64} \(the machine's state is in run\.keys\.line-%d/\)$"
                         % (first, first))
        dump = self.path("run.keys.line-%d" % first)
        for name in ("screen.png", "differs.png", "dac.txt", "machine.txt"):
            self.assertTrue(os.path.exists(os.path.join(dump, name)), name)

        # Without --check each is said and the run goes on to its end.
        status, _, err = self.run_demo("--keys", "@run.keys")
        self.assertEqual(status, 0, err)
        self.assertIn("%d of %d expectations of the key script were not met" % (len(checks), len(checks)),
                      err)

    def test_a_script_takes_shots_and_records_where_it_says(self):
        status, _, err = self.run_demo("--keys", "key Space; wait 35; shot first; record start part.gif;"
                                       " key + x10; wait 35; record stop; shot later.png; key Esc")
        self.assertEqual((status, err), (0, "wave_demo: recording saved to part.gif\n"))
        self.assertIsNone(gif_problem(self.path("part.gif")))
        total = sum(d for _, d in gif_frames(self.path("part.gif")))
        self.assertLessEqual(abs(total - (10 * 3 + 35) * FRAME_MS), 20, total)
        for name in ("first.png", "later.png"):
            with Image.open(self.path(name)) as shot:
                self.assertEqual((shot.size, shot.mode), ((320, 200), "P"), name)
        with Image.open(self.path("first.png")) as a, Image.open(self.path("later.png")) as b:
            self.assertNotEqual(a.convert("RGB").tobytes(), b.convert("RGB").tobytes(),
                                "the wave moved between them")

    def test_a_run_ended_by_its_limit_replays_to_the_same_end(self):
        status, _, err = self.run_demo("--keys", "key Space; key + x10", "--frames", "150",
                                       "--save-keys", "run.keys", "--record", "saved.gif")
        self.assertEqual(status, 0, err)
        with open(self.path("run.keys")) as f:
            self.assertTrue(f.read().endswith("\nend\n"), "the limit ended it")
        status, _, err = self.run_demo("--keys", "@run.keys", "--record", "again.gif")
        self.assertEqual((status, err), (0, "wave_demo: recording saved to again.gif\n"),
                         "ends by itself, without a word that nothing would end it")
        with open(self.path("saved.gif"), "rb") as a, open(self.path("again.gif"), "rb") as b:
            self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
