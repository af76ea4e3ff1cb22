"""The picture makers as a user runs them: their own help and version, bad
usage refused, and their pictures written through the safe writer.

    MAKE_PICTURE=build/release/tools/picture/make_picture \
    MAKE_GALLERY_PICTURES=build/release/tools/picture/make_gallery_pictures \
        /usr/bin/python3 tests/tools/test_picture_makers.py -v
"""
import os
import subprocess
import tempfile
import unittest

MAKERS = {
    "make_picture": os.environ.get("MAKE_PICTURE", "make_picture"),
    "make_gallery_pictures": os.environ.get("MAKE_GALLERY_PICTURES", "make_gallery_pictures"),
}


class PictureMakers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def run_in_folder(self, binary, *args, **kwargs):
        return subprocess.run([binary, *args], capture_output=True, text=True, timeout=120, cwd=self.dir,
                              **kwargs)

    def test_help_and_version_answer_and_write_no_file(self):
        for name, binary in MAKERS.items():
            for args, wanted in ((["--help"], "usage: " + name), (["--version"], name + " ")):
                with self.subTest(name=name, args=args):
                    r = self.run_in_folder(binary, *args)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertTrue(r.stdout.startswith(wanted), r.stdout)
                    self.assertEqual(os.listdir(self.dir), [])
            for args in (["--bogus"], ["one", "two"]):
                with self.subTest(name=name, args=args):
                    r = self.run_in_folder(binary, *args)
                    self.assertEqual(r.returncode, 2)
                    self.assertRegex(r.stderr, r"^%s: unexpected '.*' \(%s --help shows the usage\)\n$" % (name, name))
                    self.assertEqual(os.listdir(self.dir), [])

    def test_the_picture_goes_through_a_link_and_a_failure_is_named(self):
        os.mkdir(os.path.join(self.dir, "real"))
        with open(os.path.join(self.dir, "real", "classifi.pcx"), "wb") as f:
            f.write(b"old")
        os.symlink("real/classifi.pcx", os.path.join(self.dir, "classifi.pcx"))
        r = self.run_in_folder(MAKERS["make_picture"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.islink(os.path.join(self.dir, "classifi.pcx")))
        with open(os.path.join(self.dir, "real", "classifi.pcx"), "rb") as f:
            self.assertEqual(f.read(1), b"\x0a")  # a PCX now
        for name, binary in MAKERS.items():
            with self.subTest(name=name):
                r = self.run_in_folder(binary, "/dev/full" if name == "make_picture" else "/nonexistent")
                self.assertEqual(r.returncode, 1)
                self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)
                self.assertTrue(r.stderr.startswith(name + ": cannot "), r.stderr)
                with open("/dev/full", "w") as full:  # standard output that takes nothing
                    r = subprocess.run([binary, "--version"], stdout=full, stderr=subprocess.PIPE, text=True,
                                       timeout=60)
                self.assertEqual(r.returncode, 1, r.stderr)


if __name__ == "__main__":
    unittest.main()
