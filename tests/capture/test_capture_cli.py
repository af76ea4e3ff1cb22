"""The demo's options for what is written about a run, used as a user would.

    WAVE_DEMO=build/release/wave_demo/wave_demo VIDEO_FRAMES=build/release/tests/capture/video_frames \\
        /usr/bin/python3 test_capture_cli.py

Standard library and PIL only, for Debian's /usr/bin/python3.
"""

import glob
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from PIL import Image

DEMO = os.path.abspath(os.environ.get("WAVE_DEMO", "wave_demo"))
VIDEO_FRAMES = os.path.abspath(os.environ.get("VIDEO_FRAMES", "video_frames"))
KEYS = "key x; wait 35; key + x20; wait 70; key Esc"


SANITIZED = os.environ.get("WAVE_SANITIZED") == "1"

class CaptureOptions(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="capture-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def demo(self, *args, limit_mb=None):
        def limit():
            # AddressSanitizer reserves terabytes of address space for its shadow.
            if limit_mb and not SANITIZED:
                resource.setrlimit(resource.RLIMIT_AS, (limit_mb << 20, limit_mb << 20))
        # One malloc arena: each thread's own would reserve 64 MiB of address
        # space, which a limit on it counts though nothing uses it.
        env = dict(os.environ, MALLOC_ARENA_MAX="1")
        return subprocess.run([DEMO, "--headless"] + list(args), cwd=self.folder,
                              capture_output=True, timeout=60, preexec_fn=limit, env=env)

    def frames(self, path):
        done = subprocess.run([VIDEO_FRAMES, path], capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode().splitlines()
        return [l for l in lines if not l.startswith("#")], lines[-1]

    def test_the_extension_chooses_the_format(self):
        for name, codec in [("a.mp4", "h264 1440x1080 1/125875"), ("a.MKV", "ffv1 320x200 1/1000"),
                            ("a.gif", None)]:
            done = self.demo("--keys", KEYS, "--record", name)
            self.assertEqual(done.returncode, 0, done.stderr)
            path = os.path.join(self.folder, name)
            if codec is None:
                self.assertEqual(Image.open(path).format, "GIF")
                continue
            frames, shape = self.frames(path)
            self.assertIn(codec, shape)
            self.assertGreater(len(frames), 20)
        done = self.demo("--keys", KEYS, "--record", "s.mp4", "--record-size", "640x480")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("640x480", self.frames(os.path.join(self.folder, "s.mp4"))[1])

    def test_mkv_and_mp4_hold_the_same_frames_at_the_same_refreshes(self):
        self.assertEqual(self.demo("--keys", KEYS, "--record", "a.mkv").returncode, 0)
        self.assertEqual(self.demo("--keys", KEYS, "--record", "a.mp4").returncode, 0)
        mkv, _ = self.frames(os.path.join(self.folder, "a.mkv"))
        mp4, _ = self.frames(os.path.join(self.folder, "a.mp4"))
        self.assertEqual(len(mkv), len(mp4))
        for n, (a, b) in enumerate(zip(mkv, mp4)):
            # Milliseconds in Matroska, 1/125875 s in MP4.
            self.assertAlmostEqual(int(a.split()[0]) / 1000, int(b.split()[0]) / 125875, delta=0.0006,
                                   msg="frame %d" % n)

    def test_record_from_holds_the_whole_runs_frames_from_that_refresh_on(self):
        self.assertEqual(self.demo("--keys", KEYS, "--record", "whole.mkv").returncode, 0)
        done = self.demo("--keys", KEYS, "--record", "late.mp4", "--record-from", "70")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.demo("--keys", KEYS, "--record", "late.mkv",
                                   "--record-from", "70").returncode, 0)
        whole, _ = self.frames(os.path.join(self.folder, "whole.mkv"))
        late, _ = self.frames(os.path.join(self.folder, "late.mkv"))
        starts = [int(line.split()[0]) for line in whole]
        # The first frame presented at or after refresh 70 (998.8 ms), its time then 0.
        first = next(i for i, ms in enumerate(starts) if ms >= 998)
        self.assertEqual([l.split()[1] for l in late], [l.split()[1] for l in whole[first:]])
        self.assertEqual(int(late[0].split()[0]), 0)
        mp4, _ = self.frames(os.path.join(self.folder, "late.mp4"))
        self.assertEqual(len(mp4), len(late))
        # A refresh the run never reaches: nothing written, and said.
        done = self.demo("--keys", KEYS, "--record", "never.gif", "--record-from", "100000")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(b"nothing recorded to never.gif: the run ended before refresh 100000", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "never.gif")))

    def test_goto_ends_at_the_end_of_its_refresh_with_its_state(self):
        # The state of refresh 90 is the frame presented last in it: frame 92
        # (two frames of the banner come first); the run then ends.
        done = self.demo("--keys", KEYS, "--goto", "90", "--dump-state", "every 1", "states",
                         "--trace", "trace.txt")
        self.assertEqual(done.returncode, 0, done.stderr)
        at = os.path.join(self.folder, "states")
        with open(os.path.join(at, "refresh-000090", "machine.txt")) as f:
            machine = dict(line.split(" ", 1) for line in f.read().splitlines())
        self.assertEqual(machine["refresh"], "90")
        last = sorted(glob.glob(os.path.join(at, "frame-*")))[-1]
        self.assertEqual(os.path.basename(last), "frame-%06d" % int(machine["frames"]))
        for name in ("screen.png", "dac.txt", "heap.txt"):
            with open(os.path.join(last, name), "rb") as a, \
                    open(os.path.join(at, "refresh-000090", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # Not a refresh more: nothing traced once refresh 91 begins.
        with open(os.path.join(self.folder, "trace.txt")) as f:
            times = [float(line.split()[0]) for line in f]
        self.assertGreater(max(times), 89 * 1796 / 125875)
        self.assertLess(max(times), 91 * 1796 / 125875)

    def test_a_write_error_is_one_line_and_an_earlier_file_survives(self):
        done = self.demo("--keys", KEYS, "--save-keys", "/dev/full")
        self.assertEqual(done.returncode, 5)  # a file not written completely
        self.assertEqual(done.stderr.decode().count("\n"), 1, done.stderr)
        self.assertIn("cannot write /dev/full", done.stderr.decode())
        kept = os.path.join(self.folder, "kept.mp4")
        with open(kept, "w") as f:
            f.write("earlier")
        # A recording that is shown no frame leaves the file alone (the banner
        # is shown before it starts).
        done = self.demo("--keys", "wait 0.5ms; record start kept.mp4", "--seconds", "0.001")
        self.assertIn("no frame was shown", done.stderr.decode(errors="replace"))
        with open(kept) as f:
            self.assertEqual(f.read(), "earlier")
        self.assertEqual([n for n in os.listdir(self.folder) if n.startswith(".")], [])

    def test_a_recording_that_cannot_start_leaves_no_saved_keys(self):
        # /proc is there, but takes no new file: the recording fails as it starts.
        done = self.demo("--keys", KEYS, "--save-keys", "k.keys", "--record", "/proc/a.mp4")
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn("cannot create /proc/a.mp4", done.stderr.decode())
        self.assertEqual(os.listdir(self.folder), [])

    def test_saved_keys_replay_to_the_same_recording(self):
        done = self.demo("--keys", KEYS + "; wait 10", "--save-keys", "k.keys", "--record", "a.mkv")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(self.folder, "k.keys")) as f:
            saved = f.read()
        self.assertIn("key esc down", saved)
        done = self.demo("--keys", "@k.keys", "--record", "b.mkv")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.frames(os.path.join(self.folder, "a.mkv")),
                         self.frames(os.path.join(self.folder, "b.mkv")))

    def test_ctrl_c_mid_recording_leaves_whole_videos(self):
        for name in ["i.mkv", "i.mp4"]:
            run = subprocess.Popen([DEMO, "--headless", "--keys", "key x; key + x20; wait 1000000",
                                    "--record", name], cwd=self.folder,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(1.5)
            run.send_signal(signal.SIGINT)
            _, err = run.communicate(timeout=60)
            self.assertEqual(run.returncode, -signal.SIGINT, err)  # ended by it, files first
            self.assertIn(b"recording saved to " + name.encode(), err)
            frames, _ = self.frames(os.path.join(self.folder, name))
            self.assertGreater(len(frames), 10)

    def test_a_killed_recording_leaves_the_earlier_file(self):
        kept = os.path.join(self.folder, "kept.mp4")
        with open(kept, "w") as f:
            f.write("earlier")
        run = subprocess.Popen([DEMO, "--headless", "--keys", "key x; key + x20; wait 1000000",
                                "--record", "kept.mp4"], cwd=self.folder,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        run.kill()
        run.wait(30)
        with open(kept) as f:
            self.assertEqual(f.read(), "earlier")

    def test_a_killed_recording_decodes_to_its_last_whole_frame(self):
        keys = "key x; key + x20; wait 1000000"
        for name in ["w.mkv", "w.mp4", "w.gif", "w.png"]:
            size = ["--record-size", "320x240"] if name.endswith(".mp4") else []
            # The same run, ended normally: the frames the killed one begins with.
            done = self.demo("--keys", keys, "--frames", "800", "--record", "whole-" + name, *size)
            self.assertEqual(done.returncode, 0, done.stderr)
            whole_path = os.path.join(self.folder, "whole-" + name)
            whole, _ = self.frames(whole_path)
            run = subprocess.Popen([DEMO, "--headless", "--keys", keys, "--record", name] + size,
                                   cwd=self.folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            # Killed once a sixth of what the whole run wrote is on the disk.
            pattern = os.path.join(self.folder, "." + name + ".*")
            enough = os.path.getsize(whole_path) // 6
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                temporaries = glob.glob(pattern)
                if temporaries and os.path.getsize(temporaries[0]) > enough:
                    break
                time.sleep(0.002)
            run.kill()
            run.wait(30)
            temporaries = glob.glob(pattern)
            self.assertEqual(len(temporaries), 1, os.listdir(self.folder))
            killed, _ = self.frames(temporaries[0])
            self.assertGreater(len(killed), 0, name)
            # Well before the whole run's end, whose last frames the encoder
            # saw no frames after.
            self.assertLess(len(killed), len(whole) - 100, name)
            self.assertEqual(killed, whole[:len(killed)], name)
            os.remove(temporaries[0])

    def test_a_video_through_a_fifo_holds_what_a_file_would(self):
        for name in ["f.mkv", "f.mp4", "f.png"]:
            args = ["--keys", KEYS, "--frames", "150", "--record-size", "320x240", "--record"]
            done = self.demo(*args, "file-" + name)
            self.assertEqual(done.returncode, 0, done.stderr)
            fifo = os.path.join(self.folder, name)
            os.mkfifo(fifo)
            received = bytearray()
            def read():
                with open(fifo, "rb") as f:
                    received.extend(f.read())
            reader = threading.Thread(target=read)
            reader.start()
            done = self.demo(*args, name)
            reader.join(60)
            self.assertEqual(done.returncode, 0, done.stderr)
            piped = os.path.join(self.folder, "piped-" + name)
            with open(piped, "wb") as f:
                f.write(received)
            self.assertEqual(self.frames(piped)[0], self.frames(os.path.join(self.folder, "file-" + name))[0])

    def test_the_video_libraries_are_loaded_only_to_record_a_video(self):
        """FFmpeg's libraries come with the video recorder module, on the first
        MP4 or MKV: a GIF's run, waiting on its FIFO, has none of them."""
        for name, loaded in [("w.gif", False), ("w.png", False), ("w.mkv", True)]:
            fifo = os.path.join(self.folder, name)
            os.mkfifo(fifo)
            run = subprocess.Popen([DEMO, "--headless", "--frames", "5", "--record", name],
                                   cwd=self.folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
            deadline = time.monotonic() + 20
            maps = ""
            while time.monotonic() < deadline:
                with open("/proc/%d/maps" % run.pid) as f:
                    maps = f.read()
                # The FIFO open is waited on once the recorder is made.
                if "wave-video-recorder" in maps or not loaded and "libpng" in maps:
                    break
                time.sleep(0.05)
            time.sleep(0.2)
            with open("/proc/%d/maps" % run.pid) as f:
                maps = f.read()
            with open(fifo, "rb") as f:
                f.read()
            self.assertEqual(run.wait(30), 0, run.stderr.read())
            for library in ("libavformat", "libavcodec", "libx264"):
                self.assertEqual(library in maps, loaded, "%s with %s" % (library, name))

    def test_without_its_video_module_a_program_says_so_and_ends_with_status_2(self):
        lonely = os.path.join(self.folder, "alone")
        os.mkdir(lonely)
        shutil.copy(DEMO, lonely)
        program = os.path.join(lonely, os.path.basename(DEMO))
        for name, status in [("a.mp4", 2), ("a.mkv", 2), ("a.gif", 0)]:
            done = subprocess.run([program, "--headless", "--frames", "3", "--record", name],
                                  cwd=self.folder, capture_output=True, timeout=60)
            self.assertEqual(done.returncode, status, done.stderr)
            if status:
                line = done.stderr.decode()
                self.assertRegex(line, r"^%s: cannot record %s: the video recorder "
                                 r"wave-video-recorder\.so is not installed \(looked for %s/"
                                 % (os.path.basename(DEMO), name, lonely), line)
                self.assertFalse(os.path.exists(os.path.join(self.folder, name)))

    def test_shots_are_the_listed_frames(self):
        done = self.demo("--keys", KEYS, "--shots", "1,5,40", "shots")
        self.assertNotEqual(done.returncode, 0)  # no folder yet
        self.assertIn("shots", done.stderr.decode())
        os.mkdir(os.path.join(self.folder, "shots"))
        done = self.demo("--keys", KEYS, "--shots", "every 20", "shots", "--frames", "60")
        self.assertEqual(done.returncode, 0, done.stderr)
        names = sorted(os.listdir(os.path.join(self.folder, "shots")))
        self.assertEqual(names, ["frame-0000%d%s" % (n, end) for n in (20, 40, 60) for end in ("-sound.txt", ".png")])
        with open(os.path.join(self.folder, "shots", "frame-000020-sound.txt")) as f:
            self.assertIn("\nspeaker off\n", f.read())
        image = Image.open(os.path.join(self.folder, "shots", "frame-000020.png"))
        self.assertEqual((image.mode, image.size), ("P", (320, 200)))

    def test_bad_scripts_and_sizes_are_refused_in_a_line(self):
        long_name = "Q" * 10_000_000
        for args, says in [
            (["--keys", "key a x100000000"], "line 1, column 7: expected a repeat from x1 to x1000000"),
            (["--keys", "@" + self.folder], "is a folder"),
            (["--keys", "@/dev/zero"], "holds more than 16777216 bytes"),
            (["--keys", "key " + long_name[:100000]], "unknown key 'QQQQQQQQQQQQQQQQQQQQ...'"),
            (["--keys", "wait 86401s"], "from 1 ns to a day"),
            (["--record-size", "641x480"], "even"),
            (["--shots", "0", "x"], "expected frame numbers"),
            (["--record-format", "avi"], "avi"),
        ]:
            done = self.demo(*args, limit_mb=400)
            self.assertEqual(done.returncode, 2, (args[:1], done.stderr[:300]))
            err = done.stderr.decode()
            self.assertIn(says, err)
            self.assertLess(len(err), 600, err[:300])

    @unittest.skipIf(SANITIZED, "AddressSanitizer's shadow memory is beyond any limit")
    def test_a_million_presses_cost_no_more_memory_than_one(self):
        # The program alone takes about 250 MB of address space (its libraries);
        # four million presses made up front would need hundreds more.
        done = self.demo("--keys", "; ".join(["key a x1000000"] * 4), "--frames", "5",
                         limit_mb=320)
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
