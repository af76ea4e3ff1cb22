"""pcxtool as a user runs it: the real binary on real files, its results read
back with Pillow, a decoder that shares nothing with ours.

    PCXTOOL=build/release/tools/pcxtool/pcxtool WAVE_PICTURE=wave_demo/classifi.pcx \
        /usr/bin/python3 tests/tools/test_pcxtool.py -v
"""
import os
import random
import resource
import stat
import struct
import subprocess
import tempfile
import threading
import unittest
import zlib

from PIL import Image

PCXTOOL = os.environ.get("PCXTOOL", "pcxtool")
PICTURE = os.environ.get("WAVE_PICTURE", "wave_demo/classifi.pcx")
SCREEN_PHYS = (6 * 0.0254, 5 * 0.0254)  # Pillow's dpi for pHYs 6:5 per metre: 5:6 pixels
ORIGINAL_LIMIT = 66431


def run(*args):
    return subprocess.run([PCXTOOL, *args], capture_output=True, text=True, timeout=120)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_with_header(width, height, idat=b""):
    """A PNG whose IHDR says width × height (8-bit RGB), with the given image data."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) +
            png_chunk(b"IEND", b""))


def jpeg_with_frame(width, height):
    """Start of image, a baseline frame header for width × height, end of image."""
    frame = struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0])
    return b"\xff\xd8" + b"\xff\xc0" + struct.pack(">H", len(frame) + 2) + frame + b"\xff\xd9"


def jpeg_claiming_height(jpeg, height):
    """`jpeg` with its frame header's height replaced: the data then ends early."""
    at = jpeg.index(b"\xff\xc0")
    return jpeg[:at + 5] + struct.pack(">H", height) + jpeg[at + 7:]


def pcx_with_header(xmax, ymax, body=b"", marker=True, lines=None):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    header[8:12] = struct.pack("<HH", xmax, ymax)
    header[65] = 1
    header[66:68] = struct.pack("<H", (xmax + 1) & 0xFFFF if lines is None else lines)
    return bytes(header) + body + (bytes([12]) + bytes(768) if marker else b"")


def noise(width, height, seed=7):
    rng = random.Random(seed)
    return Image.frombytes("RGB", (width, height), bytes(rng.randrange(256) for _ in range(width * height * 3)))


def gradient(width, height):
    im = Image.new("RGB", (width, height))
    im.putdata([(x * 255 // (width - 1), y * 255 // (height - 1), (x + y) * 255 // (width + height - 2))
                for y in range(height) for x in range(width)])
    return im


class PcxTool(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def ok(self, *args):
        r = run(*args)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    # --- Round trips -------------------------------------------------------

    def test_pcx_to_png_to_pcx_gives_back_the_same_file(self):
        png, pcx = self.path("picture.png"), self.path("picture.pcx")
        self.ok("to-png", PICTURE, png)
        with Image.open(png) as got, Image.open(PICTURE) as original:
            self.assertEqual(got.mode, "P")
            self.assertEqual(got.info.get("aspect"), (6, 5))  # pHYs: pixels 5 wide for 6 high
            self.assertEqual(got.tobytes(), original.tobytes())
            self.assertEqual(got.getpalette()[:768], original.getpalette()[:768])
        self.ok("from-png", png, pcx)
        with open(pcx, "rb") as a, open(PICTURE, "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_png_to_pcx_to_png_is_equal_up_to_quantisation(self):
        source = gradient(320, 200)
        src = self.path("gradient.png")
        source.save(src, dpi=SCREEN_PHYS)  # already the screen's shape: no resampling
        for flags in ([], ["--dither"]):
            pcx, back = self.path("g.pcx"), self.path("g.png")
            self.ok("from-png", src, pcx, *flags)
            with Image.open(pcx) as p:  # Pillow reads what from-png writes
                self.assertEqual((p.format, p.mode, p.size), ("PCX", "P", (320, 200)))
                decoded = p.convert("RGB")
            errors = [abs(a - b) for pa, pb in zip(source.getdata(), decoded.getdata()) for a, b in zip(pa, pb)]
            self.assertLess(sum(errors) / len(errors), 5.0, flags)
            self.assertLess(max(errors), 40, flags)
            self.ok("to-png", pcx, back)
            with Image.open(back) as b:
                self.assertEqual(list(b.convert("RGB").getdata()), list(decoded.getdata()), flags)

    def test_a_picture_of_256_colours_or_fewer_keeps_them_exactly(self):
        rng = random.Random(3)
        colours = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(256)]
        im = Image.new("RGB", (320, 200))
        im.putdata([colours[(x // 20 + 16 * (y // 13)) % 256] for y in range(200) for x in range(320)])
        src, pcx = self.path("blocks.png"), self.path("blocks.pcx")
        im.save(src, dpi=SCREEN_PHYS)
        self.ok("from-png", src, pcx)
        with Image.open(pcx) as p:
            self.assertEqual(p.convert("RGB").tobytes(), im.tobytes())

    def test_fit_modes_place_the_picture_at_its_shape(self):
        # 800 × 300 square pixels, twice as wide as the screen shows: green
        # outer quarters, red and blue halves of the middle.
        im = Image.new("RGB", (800, 300), (0, 255, 0))
        im.paste((255, 0, 0), (200, 0, 400, 300))
        im.paste((0, 0, 255), (400, 0, 600, 300))
        src = self.path("wide.png")
        im.save(src)
        expect = {
            # (x, y) on the screen: colour
            "4:3": {(160, 20): (0, 0, 0), (160, 180): (0, 0, 0), (20, 100): (0, 255, 0),
                    (120, 100): (255, 0, 0), (200, 100): (0, 0, 255), (300, 100): (0, 255, 0)},
            "stretch": {(120, 20): (255, 0, 0), (20, 20): (0, 255, 0), (200, 180): (0, 0, 255)},
            "crop": {(20, 20): (255, 0, 0), (300, 180): (0, 0, 255), (150, 100): (255, 0, 0)},
        }
        for fit, points in expect.items():
            pcx = self.path(f"wide-{fit.replace(':', 'x')}.pcx")
            self.ok("from-png", src, pcx, "--fit", fit)
            with Image.open(pcx) as p:
                rgb = p.convert("RGB")
                for xy, colour in points.items():
                    got = rgb.getpixel(xy)
                    self.assertLessEqual(max(abs(a - b) for a, b in zip(got, colour)), 4, f"{fit} at {xy}: {got}")
        # Letterboxed 4:3: the picture shown 4 wide for 1.5 high takes 100 of the 200 rows.
        with Image.open(self.path("wide-4x3.pcx")) as p:
            rgb = p.convert("RGB")
            rows = [y for y in range(200) if rgb.getpixel((20, y)) != (0, 0, 0)]
            self.assertEqual((rows[0], rows[-1]), (50, 149))

    def test_a_4_to_3_photo_fills_the_screen_resampled(self):
        # Greys only, so that quantising keeps them exactly and the resampler alone is seen.
        src, pcx = self.path("photo.png"), self.path("photo.pcx")
        photo = gradient(640, 480).convert("L").convert("RGB")
        photo.save(src)
        self.ok("from-png", src, pcx)
        with Image.open(pcx) as p:
            got = p.convert("RGB")
        want = photo.resize((320, 200), Image.BOX)
        errors = [abs(a - b) for pa, pb in zip(want.getdata(), got.getdata()) for a, b in zip(pa, pb)]
        self.assertLess(sum(errors) / len(errors), 1.0)
        self.assertLessEqual(max(errors), 3)

    def test_a_jpeg_photo_is_read_too(self):
        src, pcx = self.path("photo.jpg"), self.path("photo.pcx")
        photo = gradient(640, 480)
        photo.save(src, quality=95)
        self.ok("from-png", src, pcx, "--dither")
        with Image.open(pcx) as p:
            got = p.convert("RGB")
        want = photo.resize((320, 200), Image.BOX)
        errors = [abs(a - b) for pa, pb in zip(want.getdata(), got.getdata()) for a, b in zip(pa, pb)]
        self.assertLess(sum(errors) / len(errors), 8.0)

    # --- The engine's view -------------------------------------------------

    def test_check_and_info_accept_what_from_png_writes(self):
        src, pcx = self.path("photo.png"), self.path("classifi.pcx")
        gradient(400, 300).save(src)
        self.ok("from-png", src, pcx, "--dither")
        r = self.ok("check", pcx)
        self.assertIn("pixels: all 64000 equal", r.stdout)
        self.assertIn("registers: all 256 equal", r.stdout)
        self.assertIn("full screen: yes\n", self.ok("info", pcx).stdout)

    def test_check_and_info_say_when_the_engine_shows_a_picture_otherwise(self):
        pcx = self.path("small.pcx")
        Image.new("P", (100, 50), 3).save(pcx)  # Pillow's own PCX writer
        r = run("info", pcx)
        self.assertEqual(r.returncode, 1)
        self.assertIn("width 100, not 320", r.stdout)
        r = run("check", pcx)
        self.assertEqual(r.returncode, 1)
        self.assertIn("the engine shows it otherwise", r.stdout)

    def test_a_file_too_large_for_the_original_machine_is_warned_about_and_can_be_made_to_fit(self):
        src, pcx = self.path("noise.png"), self.path("noise.pcx")
        noise(320, 200).save(src, dpi=SCREEN_PHYS)
        r = self.ok("from-png", src, pcx, "--dither")
        self.assertGreater(os.path.getsize(pcx), ORIGINAL_LIMIT)
        self.assertEqual(len(r.stderr.splitlines()), 1)
        self.assertIn("warning", r.stderr)
        self.assertIn("--max-size", r.stderr)
        self.assertIn("not on the original machine", self.ok("info", pcx).stdout)
        self.assertIn("loads whole here but not on the original machine", self.ok("check", pcx).stdout)

        r = self.ok("from-png", src, pcx, "--dither", "--max-size", str(ORIGINAL_LIMIT))
        self.assertEqual(r.stderr, "")
        self.assertLessEqual(os.path.getsize(pcx), ORIGINAL_LIMIT)
        self.assertIn("full screen: yes\n", self.ok("info", pcx).stdout)

    # --- Bad input ---------------------------------------------------------

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def assert_each_fails_cleanly(self, cases, address_space=None):
        """(name, arguments, text in the message): exit 1, one line, nothing new in the folder.
        `address_space`: the bytes pcxtool may map (RLIMIT_AS), as `ulimit -v` gives."""
        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

        for name, args, message in cases:
            with self.subTest(name):
                before = sorted(os.listdir(self.dir))
                r = subprocess.run([PCXTOOL, *args], capture_output=True, text=True, timeout=60, cwd=self.dir,
                                   preexec_fn=limited if address_space else None)
                self.assertEqual(r.returncode, 1, r.stderr)
                lines = r.stderr.splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertTrue(lines[0].startswith("pcxtool: "), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(sorted(os.listdir(self.dir)), before)  # no output, no temporary left

    def test_bad_input_gets_one_line_a_failure_status_and_no_file(self):
        write = self.write
        good = self.path("good.png")
        noise(64, 48).save(good)
        with open(good, "rb") as f:
            good_bytes = f.read()
        os.mkdir(self.path("a-folder"))
        # A link to what no picture may replace: refused where it leads, the
        # message naming both.
        os.mknod(self.path("a-socket"), stat.S_IFSOCK | 0o600)
        os.symlink("a-socket", self.path("socket.pcx"))
        self.assert_each_fails_cleanly([
            ("PCX through a link to a socket", ["from-png", good, self.path("socket.pcx")],
             "cannot write it (a link to " + self.path("a-socket") + "): it is a socket, not a file"),
            ("not a PNG", ["from-png", write("text.png", b"hello, not a picture\n"), "out.pcx"], "not a PNG"),
            ("empty file", ["from-png", write("empty.png", b""), "out.pcx"], "not a PNG"),
            ("truncated PNG", ["from-png", write("cut.png", good_bytes[:len(good_bytes) // 2]), "out.pcx"],
             "ends early"),
            ("huge PNG", ["from-png", write("huge.png", png_with_header(30000, 30000)), "out.pcx"],
             "more than pcxtool reads"),
            ("zero-width PNG", ["from-png", write("zero.png", png_with_header(0, 200)), "out.pcx"], "no pixels"),
            ("missing PNG", ["from-png", self.path("nowhere.png"), "out.pcx"], "No such file"),
            ("unwritable PCX", ["from-png", good, self.path("no-such-folder/out.pcx")], "cannot write"),
            ("PCX over a folder", ["from-png", good, self.path("a-folder")], "cannot write"),
            ("not a PCX", ["to-png", good, "out.png"], "not a PCX"),
            ("short PCX", ["to-png", write("short.pcx", b"\x0a\x05\x01\x08"), "out.png"], "shorter than a header"),
            ("truncated PCX", ["to-png", write("cut.pcx", pcx_with_header(319, 199, bytes(2200))), "out.png"],
             "ends early, after 6 of 200 rows"),
            ("PCX body too short for its lines",
             ["to-png", write("short-body.pcx", pcx_with_header(319, 199, bytes(1000))), "out.png"],
             "cannot hold 200 rows"),
            ("PCX of huge padded lines",
             ["to-png", write("padded.pcx", pcx_with_header(0, 65535, bytes(100), lines=65535)), "out.png"],
             "more than pcxtool reads"),
            ("huge PCX", ["to-png", write("huge.pcx", pcx_with_header(65535, 65535)), "out.png"],
             "more than pcxtool reads"),
            ("PCX without palette",
             ["to-png", write("nopal.pcx", pcx_with_header(1, 0, b"\x01\x02", False)), "out.png"], "palette"),
            ("unwritable PNG", ["to-png", PICTURE, self.path("no-such-folder/out.png")], "cannot write"),
            ("info of a missing file", ["info", self.path("nowhere.pcx")], "No such file"),
            ("check of a truncated file", ["check", self.path("cut.pcx")], "ends early"),
        ])

    @unittest.skipIf(os.environ.get("WAVE_SANITIZED") == "1", "AddressSanitizer's shadow memory is beyond any limit")
    def test_a_picture_larger_than_the_memory_given_is_one_line_naming_what_it_needed(self):
        side = 7000  # 49 million pixels: within what pcxtool reads, not within 64 MB
        big_png = png_with_header(side, side, zlib.compress(bytes(side * 3 + 1) * side, 1))
        row = b"\xff\x00" * (side // 63) + bytes([0xC0 | side % 63, 0])
        big_pcx = self.write("big.pcx", pcx_with_header(side - 1, side - 1, row * side))
        self.assert_each_fails_cleanly([
            ("from-png", ["from-png", self.write("big.png", big_png), "out.pcx"],
             "big.png: not enough memory to "),
            ("to-png", ["to-png", big_pcx, "out.png"], "big.pcx: not enough memory to read and decode it"),
            ("check", ["check", big_pcx], "big.pcx: not enough memory to read and decode it"),
        ], address_space=64 << 20)

    def test_bad_jpegs_get_one_line_a_failure_status_and_no_file(self):
        noise(64, 48).save(self.path("good.jpg"))
        with open(self.path("good.jpg"), "rb") as f:
            jpeg_bytes = f.read()
        os.remove(self.path("good.jpg"))
        self.assert_each_fails_cleanly([
            ("truncated JPEG", ["from-png", self.write("cut.jpg", jpeg_bytes[:len(jpeg_bytes) // 2]), "out.pcx"],
             "ends early"),
            ("huge JPEG", ["from-png", self.write("huge.jpg", jpeg_with_frame(60000, 60000)), "out.pcx"],
             "more than pcxtool reads"),
            ("zero-height JPEG", ["from-png", self.write("zero.jpg", jpeg_with_frame(0, 100)), "out.pcx"],
             "no pixels"),
            # The frame header claims ten times the rows the coded data holds.
            ("JPEG whose data ends before its picture",
             ["from-png", self.write("tall.jpg", jpeg_claiming_height(jpeg_bytes, 480)), "out.pcx"],
             "damaged JPEG"),
        ])

    def test_a_failed_conversion_leaves_an_existing_output_as_it_was(self):
        out = self.path("classifi.pcx")
        with open(out, "wb") as f:
            f.write(b"the old picture")
        with open(self.path("bad.png"), "wb") as f:
            f.write(png_with_header(320, 200, zlib.compress(bytes(100))))  # too little image data
        r = run("from-png", self.path("bad.png"), out)
        self.assertEqual(r.returncode, 1)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"the old picture")

    # --- Where the output goes ---------------------------------------------

    def test_the_output_replaces_a_file_whole_follows_a_link_and_writes_a_device_or_fifo_in_place(self):
        src = self.path("photo.png")
        gradient(320, 200).save(src, dpi=SCREEN_PHYS)
        # A symbolic link: the target gets the picture, the link stays a link.
        os.mkdir(self.path("real"))
        target, link = self.path("real/classifi.pcx"), self.path("classifi.pcx")
        with open(target, "wb") as f:
            f.write(b"old")
        os.symlink("real/classifi.pcx", link)
        self.ok("from-png", src, link)
        self.assertTrue(os.path.islink(link))
        with Image.open(target) as p:
            self.assertEqual(p.format, "PCX")
        # A FIFO: written in place, whole, to whoever reads it.
        fifo = self.path("picture.fifo")
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(open(fifo, "rb").read()))
        reader.start()
        self.ok("from-png", src, fifo)
        reader.join(60)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        with open(target, "rb") as f:
            self.assertEqual(got, [f.read()])
        # A character device: written in place, never replaced by a file.
        null = "/dev/null"
        if os.geteuid() == 0:  # a device of our own, so that a fault harms nothing
            null = self.path("null")
            os.mknod(null, stat.S_IFCHR | 0o666, os.makedev(1, 3))
        self.ok("from-png", src, null)
        self.ok("to-png", target, null)
        self.assertTrue(stat.S_ISCHR(os.stat(null).st_mode))
        # Standard output by name, a pipe here: the picture goes down it.
        piped = subprocess.run([PCXTOOL, "to-png", target, "/dev/stdout"], capture_output=True, timeout=60)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertTrue(piped.stdout.startswith(b"\x89PNG"))
        # Nothing but what the test made: no temporary file left behind.
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["photo.png", "real", "classifi.pcx", "picture.fifo"] +
                                (["null"] if null != "/dev/null" else [])))

    def test_the_format_written_follows_the_name_and_another_name_is_warned_about(self):
        src = self.path("photo.png")
        gradient(320, 200).save(src, dpi=SCREEN_PHYS)
        for command, source, name, warned, format in [
                ("from-png", src, "out.png", False, "PNG"),
                ("from-png", src, "OUT.PCX", False, "PCX"),
                ("from-png", src, "out.bmp", True, "PCX"),
                ("to-png", PICTURE, "copy.pcx", False, "PCX"),
                ("to-png", PICTURE, "copy", True, "PNG")]:
            with self.subTest(command=command, name=name):
                r = self.ok(command, source, self.path(name))
                self.assertEqual("warning" in r.stderr, warned, r.stderr)
                if warned:
                    self.assertIn(name + " ends in neither .pcx nor .png", r.stderr)
                with Image.open(self.path(name)) as p:
                    self.assertEqual(p.format, format)

    def test_colour_0_is_black_or_the_darkest_colour_and_info_says_which(self):
        # Light colours only, and then more than 256 of them: what nothing covers must be dark.
        light = Image.new("RGB", (320, 200), (200, 220, 240))
        light.paste((250, 250, 100), (0, 0, 160, 100))
        rng = random.Random(5)
        busy = Image.frombytes("RGB", (320, 200), bytes(64 + rng.randrange(192) for _ in range(320 * 200 * 3)))
        for name, picture, flags, black in [("light", light, [], True),
                                            ("photo", gradient(640, 480), ["--dither"], True),
                                            ("busy", busy, ["--fit", "stretch"], False)]:
            with self.subTest(name):
                src, pcx = self.path(name + ".png"), self.path(name + ".pcx")
                picture.save(src, dpi=SCREEN_PHYS)
                self.ok("from-png", src, pcx, *flags)
                with Image.open(pcx) as p:
                    palette = p.getpalette()[:768]
                    used = set(p.tobytes())
                colour0 = tuple(palette[:3])
                info = self.ok("info", pcx).stdout
                if black:
                    self.assertEqual(colour0, (0, 0, 0))
                    self.assertIn("colour 0         000000, black", info)
                else:
                    def luma(c):
                        return 299 * c[0] + 587 * c[1] + 114 * c[2]
                    self.assertEqual(len(used), 256)
                    darkest = min(luma(palette[3 * i:3 * i + 3]) for i in used)
                    self.assertEqual(luma(colour0), darkest)
                    self.assertIn("colour 0         %02x%02x%02x, not black" % colour0, info)

    def test_a_palette_png_kept_as_it_is_gets_black_for_colour_0(self):
        # 16 colours, index 0 orange, at the screen's size: its indices are
        # kept, and black must still end up at 0 with no pixel changing colour.
        rng = random.Random(9)
        colours = [(230, 120, 40)] + [tuple(rng.randrange(40, 256) for _ in range(3)) for _ in range(15)]
        with_black = [(230, 120, 40), (0, 0, 0)] + colours[2:]
        for name, palette in (("no black", colours), ("black at 1", with_black)):
            with self.subTest(name):
                im = Image.new("P", (320, 200), 0)
                im.putpalette([level for c in palette for level in c])
                im.putdata([(x // 20 + y // 25) % 16 for y in range(200) for x in range(320)])
                src, pcx = self.path("p16.png"), self.path("p16.pcx")
                im.save(src, dpi=SCREEN_PHYS)
                r = self.ok("from-png", src, pcx)
                self.assertEqual(r.stderr, "")
                with Image.open(pcx) as p:
                    self.assertEqual(p.getpalette()[:3], [0, 0, 0])
                    self.assertEqual(p.convert("RGB").tobytes(), im.convert("RGB").tobytes())
                self.assertIn("colour 0         000000, black", self.ok("info", pcx).stdout)

    def test_info_names_another_kind_of_file_before_printing_anything(self):
        gradient(64, 48).save(self.path("photo.jpg"))
        gradient(64, 48).save(self.path("photo.png"))
        for name in ("photo.jpg", "photo.png"):
            with self.subTest(name):
                r = run("info", self.path(name))
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, "")
                self.assertRegex(r.stderr, r"^pcxtool: .*%s: not a PCX file \(first byte \d+, not 10\)\n$" % name)

    # --- Inputs ------------------------------------------------------------

    def test_inputs_are_judged_as_they_are_read(self):
        os.mkdir(self.path("a-folder"))
        with open(self.path("sparse.pcx"), "wb") as f:
            f.truncate(2 << 30)  # 2 GB of nothing: refused from its size, never read
        self.assert_each_fails_cleanly([
            ("folder", ["info", self.path("a-folder")], "it is a folder"),
            ("sparse 2 GB file", ["info", self.path("sparse.pcx")], "more than 268435456 bytes, the limit"),
            ("endless device", ["info", "/dev/zero"], "more than 268435456 bytes, the limit"),
            ("folder as a picture", ["from-png", self.path("a-folder"), "out.pcx"], "it is a folder"),
        ])
        # A FIFO is read as a file once its writer has written and closed it.
        fifo = self.path("picture.fifo")
        os.mkfifo(fifo)
        def write():
            with open(fifo, "wb") as f, open(PICTURE, "rb") as picture:
                f.write(picture.read())
        writer = threading.Thread(target=write)
        writer.start()
        r = self.ok("info", fifo)
        writer.join(60)
        self.assertIn("full screen: yes", r.stdout)

    def test_standard_output_that_cannot_be_written_fails_the_run(self):
        with open("/dev/full", "w") as full:
            for args in (["info", PICTURE], ["--help"], ["--version"]):
                with self.subTest(args=args):
                    r = subprocess.run([PCXTOOL, *args], stdout=full, stderr=subprocess.PIPE, text=True,
                                       timeout=60)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn("cannot write the standard output", r.stderr)

    def test_version_and_help_read_as_written_for_people(self):
        r = self.ok("--version")
        self.assertRegex(r.stdout, r"^pcxtool \S+\n$")
        for args in (["--help"], ["info", "--help"], ["to-png", "--help"], ["from-png", "--help"],
                     ["check", "--help"]):
            with self.subTest(args=args):
                r = self.ok(*args)
                self.assertTrue(r.stdout.startswith("usage: pcxtool "), r.stdout)
                self.assertLessEqual(max(len(line) for line in r.stdout.splitlines()), 88, r.stdout)
                self.assertNotIn("TEXT", r.stdout)

    def test_bad_usage_exits_2_and_help_exits_0(self):
        # One line in the tool's own words, naming the tool and where the usage is.
        tool, from_png = "(pcxtool --help shows the usage)", "(pcxtool from-png --help shows the usage)"
        for args, line in [
                ([], "a command is needed: info, to-png, from-png or check " + tool),
                (["frobnicate"], "unknown command frobnicate: the commands are info, to-png, from-png and check " + tool),
                (["--bogus"], "unknown option --bogus: the commands are info, to-png, from-png and check " + tool),
                (["info"], "info needs FILE (pcxtool info --help shows the usage)"),
                (["info", "a.pcx", "b.pcx"], "more arguments than info takes: b.pcx (pcxtool info --help shows the usage)"),
                (["to-png", "a.pcx"], "to-png needs FILE OUT (pcxtool to-png --help shows the usage)"),
                (["from-png", "only-one.png"], "from-png needs IN OUT (or --shared-palette IN...) " + from_png),
                (["from-png", "a.png", "b.pcx", "c.pcx"], "from-png needs IN OUT (or --shared-palette IN...) " + from_png),
                (["from-png", "a.png", "b.pcx", "--fit", "9:16"], "--fit 9:16: the fits are 4:3, stretch and crop " + from_png),
                (["from-png", "a.png", "b.pcx", "--fit"], "--fit needs a value " + from_png),
                (["from-png", "a.png", "b.pcx", "--max-size", "ten"],
                 "--max-size ten: a number of bytes from 897 to 2147483648 " + from_png),
                (["from-png", "a.png", "b.pcx", "--max-size", "896"],
                 "--max-size 896: a number of bytes from 897 to 2147483648 " + from_png),
                (["from-png", "--shared-palette"], "--shared-palette needs IN... " + from_png),
                (["from-png", "--shared-palette", "a.png", "--palette", "p.gpl"],
                 "--palette and --shared-palette are one or the other " + from_png)]:
            with self.subTest(args=args):
                r = subprocess.run([PCXTOOL, *args], capture_output=True, text=True, timeout=60, cwd=self.dir)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (2, "", "pcxtool: " + line + "\n"))
                self.assertEqual(os.listdir(self.dir), [])
        for args in (["--help"], ["from-png", "--help"]):
            r = run(*args)
            self.assertEqual(r.returncode, 0)
            self.assertIn("usage: pcxtool", r.stdout)

    # --- Palettes given and shared -------------------------------------------

    def palette_files(self, colours):
        """The same palette as a PCX, a palette PNG and a GIMP palette: name, path."""
        flat = [level for c in colours for level in c]
        pcx = Image.new("P", (320, 200), 0)
        pcx.putpalette(flat + [0] * (768 - len(flat)))
        pcx.save(self.path("palette.pcx"))
        png = Image.new("P", (8, 8), 0)
        png.putpalette(flat)
        png.save(self.path("palette.png"))
        with open(self.path("palette.gpl"), "w") as f:
            f.write("GIMP Palette\nName: test\nColumns: 4\n#\n")
            f.writelines("%3d %3d %3d\tcolour %d\n" % (*c, i) for i, c in enumerate(colours))
        return [("PCX", self.path("palette.pcx"), 256), ("PNG", self.path("palette.png"), len(colours)),
                ("GIMP", self.path("palette.gpl"), len(colours))]

    def test_a_palette_given_is_kept_index_for_index_and_each_pixel_gets_its_nearest_colour(self):
        colours = [(0, 0, 0), (255, 0, 0), (0, 200, 0), (0, 0, 255), (250, 250, 250), (128, 128, 128)]
        # Near-red, near-green and near-blue blocks on a near-white ground.
        im = Image.new("RGB", (320, 200), (240, 245, 235))
        im.paste((230, 20, 10), (0, 0, 100, 100))
        im.paste((10, 190, 30), (100, 0, 200, 100))
        im.paste((20, 10, 220), (200, 0, 320, 100))
        im.paste((120, 135, 125), (0, 150, 320, 200))
        src = self.path("blocks.png")
        im.save(src, dpi=SCREEN_PHYS)
        want = {(50, 50): 1, (150, 50): 2, (250, 50): 3, (160, 120): 4, (160, 170): 5}
        for kind, palette, entries in self.palette_files(colours):
            with self.subTest(kind):
                pcx = self.path("mapped.pcx")
                r = self.ok("from-png", src, pcx, "--palette", palette)
                self.assertEqual(r.stderr, "")
                with Image.open(pcx) as p:
                    got = p.getpalette()[:3 * len(colours)]
                    self.assertEqual(got, [level for c in colours for level in c])
                    for xy, index in want.items():
                        self.assertEqual(p.getpixel(xy), index, xy)
                    self.assertLess(max(p.tobytes()), entries)
        # Dithered, the palette is still the one given and no index past it is used.
        self.ok("from-png", src, self.path("dithered.pcx"), "--dither", "--palette", self.path("palette.gpl"))
        with Image.open(self.path("dithered.pcx")) as p:
            self.assertEqual(p.getpalette()[:18], [level for c in colours for level in c])
            self.assertLess(max(p.tobytes()), len(colours))

    def test_a_palette_given_whose_colour_0_is_not_black_is_used_and_warned_about(self):
        src = self.path("photo.png")
        gradient(320, 200).save(src, dpi=SCREEN_PHYS)
        with open(self.path("light.gpl"), "w") as f:
            f.write("GIMP Palette\n10 20 30 dusk\n0 0 0\n255 255 255\n")
        r = self.ok("from-png", src, self.path("out.pcx"), "--palette", self.path("light.gpl"))
        self.assertEqual(r.stderr, "pcxtool: warning: %s: colour 0 is 0a141e, not black: it is kept, and what "
                         "nothing covers (the rows the wave uncovers) shows it\n" % self.path("light.gpl"))
        with Image.open(self.path("out.pcx")) as p:
            self.assertEqual(p.getpalette()[:9], [10, 20, 30, 0, 0, 0, 255, 255, 255])

    def test_hostile_palette_files_get_one_line_and_no_picture(self):
        src = self.path("photo.png")
        gradient(64, 48).save(src)
        with open(src, "rb") as f:
            png_bytes = f.read()
        gpl = lambda *lines: ("GIMP Palette\n" + "".join(l + "\n" for l in lines)).encode()
        cases = [
            ("257 colours", gpl(*["1 2 3"] * 257), "more than 256 colours (line 258)"),
            ("a level past 255", gpl("0 0 0", "256 0 0 too red"), "line 3 is not a colour"),
            ("a negative level", gpl("-1 0 0"), "line 2 is not a colour"),
            ("two levels", gpl("1 2"), "line 2 is not a colour"),
            ("a word", gpl("red green blue"), "line 2 is not a colour"),
            ("a huge number", gpl("99999999999999999999 0 0"), "line 2 is not a colour"),
            ("no colour", gpl("Name: empty", "# nothing"), "without a colour"),
            ("a zero byte", b"GIMP Palette\n0 0 0\n\x00\n", "not text"),
            ("a megabyte of comment", b"GIMP Palette\n#" + b"x" * (1 << 20) + b"\n", "is not one"),
            ("an RGB PNG", png_bytes, "a PNG without a palette"),
            ("a cut PNG", png_bytes[:40], "ends early"),
            ("a PCX without its palette", pcx_with_header(319, 199, bytes(2200), marker=False),
             "without a 256-colour palette"),
            ("a short PCX", b"\x0a\x05\x01\x08", "shorter than a header"),
            ("other bytes", b"\xff\xd8\xff\xe0 a JPEG", "not a palette: neither a PCX, a PNG nor a GIMP palette"),
            ("nothing", b"", "not a palette"),
        ]
        self.assert_each_fails_cleanly(
            [(name, ["from-png", src, "out.pcx", "--palette", self.write("bad-%d.gpl" % i, data)], message)
             for i, (name, data, message) in enumerate(cases)] +
            [("a missing palette", ["from-png", src, "out.pcx", "--palette", self.path("nowhere.gpl")],
              "No such file"),
             ("a folder as a palette", ["from-png", src, "out.pcx", "--palette", self.dir], "it is a folder")])

    def test_a_shared_palette_serves_every_picture_of_the_set(self):
        # Two pictures of 150 colours each, 50 of them in common: 250 in all, so
        # the shared palette holds every one exactly.
        rng = random.Random(11)
        colours = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(250)]
        def blocks(used):
            im = Image.new("RGB", (320, 200))
            im.putdata([used[(x // 16 + 20 * (y // 20)) % len(used)] for y in range(200) for x in range(320)])
            return im
        os.mkdir(self.path("set"))
        a, b = blocks(colours[:150]), blocks(colours[100:])
        a.save(self.path("set/a.png"), dpi=SCREEN_PHYS)
        b.save(self.path("set/b.picture.png"), dpi=SCREEN_PHYS)
        r = self.ok("from-png", "--shared-palette", self.path("set/a.png"), self.path("set/b.picture.png"))
        self.assertEqual(r.stderr, "")
        self.assertEqual(sorted(os.listdir(self.path("set"))), ["a.pcx", "a.png", "b.picture.pcx", "b.picture.png"])
        palettes = []
        for name, source in (("a", a), ("b.picture", b)):
            with Image.open(self.path("set/%s.pcx" % name)) as p:
                self.assertEqual(p.convert("RGB").tobytes(), source.tobytes(), name)
                palettes.append(p.getpalette()[:768])
            self.assertIn("full screen: yes\n", self.ok("info", self.path("set/%s.pcx" % name)).stdout)
        self.assertEqual(palettes[0], palettes[1])
        self.assertEqual(palettes[0][:3], [0, 0, 0])  # a spare entry made black for colour 0

        # More colours than a palette holds: quantised once, the same palette in both.
        noise(320, 200, seed=1).save(self.path("n1.png"), dpi=SCREEN_PHYS)
        gradient(320, 200).save(self.path("n2.jpg"), quality=90)
        self.ok("from-png", "--shared-palette", "--dither", self.path("n1.png"), self.path("n2.jpg"))
        with Image.open(self.path("n1.pcx")) as p1, Image.open(self.path("n2.pcx")) as p2:
            self.assertEqual(p1.getpalette()[:768], p2.getpalette()[:768])

    def test_a_shared_palette_refuses_outputs_that_clash_before_writing_any(self):
        for name in ("a.png", "a.jpg", "b.png"):
            gradient(64, 48).convert("RGB").save(self.path(name))
        self.write("c.pcx", b"not touched")
        self.assert_each_fails_cleanly([
            ("two inputs, one output", ["from-png", "--shared-palette", "b.png", "a.png", "a.jpg"],
             "a.pcx: two of the pictures would both be written to it"),
            ("one output by two paths", ["from-png", "--shared-palette", "a.png", "./a.jpg"],
             "./a.pcx: two of the pictures would both be written to it"),
            ("an input that is its own output", ["from-png", "--shared-palette", "b.png", "c.pcx"],
             "c.pcx: already ends in .pcx, so it would be its own output"),
            ("a damaged input", ["from-png", "--shared-palette", "b.png", self.write("d.png", b"\x89PNG\r\n\x1a\n")],
             "d.png"),
        ])
        with open(self.path("c.pcx"), "rb") as f:
            self.assertEqual(f.read(), b"not touched")

if __name__ == "__main__":
    unittest.main()
