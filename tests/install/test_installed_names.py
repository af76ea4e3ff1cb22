"""The programs as installed (cmake --install of the programs into a fresh
prefix) call themselves by their installed names: in --version, --help, the
usage line of a mistake, the messages of a run and the manual page.

    /usr/bin/python3 tests/install/test_installed_names.py BUILD_DIR
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

BUILD = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else "build/release"
# (installed name, name in the build tree, arguments of a short run that has something to say)
PROGRAMS = [
    ("wave-demo", "wave_demo", ["--headless", "--frames", "2", "--record", "run.gif"]),
    ("wave-gallery", "gallery", ["--headless", "--frames", "2", "--record", "run.gif"]),
    ("wave-showcase", "pc_showcase", ["--headless", "--frames", "2", "--record", "run.gif"]),
    ("pcxtool", "pcxtool", ["info", "not-there.pcx"]),
    ("wave-engine", "wave_engine_tool", ["frob"]),
]


def as_word(name):
    """`name` standing alone, not inside another (gallery, not wave-gallery)."""
    return r"(?<![\w-])%s(?![\w-])" % re.escape(name)


class InstalledNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.prefix = os.path.join(cls.tmp.name, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--component", "programs", "--prefix", cls.prefix],
                       check=True, capture_output=True, timeout=300)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_installed(self, name, *args):
        return subprocess.run([os.path.join(self.prefix, "bin", name), *args], capture_output=True, text=True,
                              timeout=120, cwd=self.tmp.name, stdin=subprocess.DEVNULL)

    def test_every_installed_program_says_its_installed_name(self):
        for name, built, run_args in PROGRAMS:
            with self.subTest(name):
                version = self.run_installed(name, "--version")
                self.assertEqual(version.returncode, 0, version.stderr)
                self.assertRegex(version.stdout.splitlines()[0], r"^%s \S+$" % name)

                usage = [l for l in self.run_installed(name, "--help").stdout.splitlines()
                         if l.lstrip().startswith("usage:")]
                self.assertTrue(usage, name)
                self.assertTrue(usage[0].startswith("usage: %s " % name), usage)

                mistake = self.run_installed(name, "--no-such-option")
                self.assertEqual(mistake.returncode, 2)
                self.assertTrue(mistake.stderr.startswith(name + ": "), mistake.stderr)

                said = self.run_installed(name, *run_args).stderr.splitlines()
                self.assertTrue(said, name)
                self.assertTrue(all(l.startswith(name + ": ") for l in said), said)

                if built != name:
                    for text in (version.stdout, mistake.stderr, "\n".join(said)):
                        self.assertNotRegex(text, as_word(built))

    def test_every_manual_page_names_the_installed_program(self):
        pages = os.path.join(self.prefix, "share", "man", "man1")
        if not os.path.isdir(pages):
            self.skipTest("no manual pages (help2man was not found)")
        for name, built, _ in PROGRAMS:
            with self.subTest(name):
                with gzip.open(os.path.join(pages, name + ".1.gz"), "rt") as f:
                    page = f.read()
                self.assertIn(".SH SYNOPSIS\n.B %s\n" % name, page)
                self.assertIn('"%s ' % name, page.splitlines()[1])  # .TH: the name and version
                if built != name:
                    self.assertNotRegex(page, as_word(built))


if __name__ == "__main__":
    unittest.main()
