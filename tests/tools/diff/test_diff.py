#!/usr/bin/env python3
# wave-engine diff as a user runs it, on three builds of one small program
# (probe.cpp): as it is, one pixel planted from frame 40 on, colour 7 changed
# at frame 40. Where the runs part is checked against the probes' own dumps.
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

TOOL = os.environ.get('WAVE_ENGINE', 'wave-engine')
PLAIN, PIXEL, COLOUR, TEXT = (os.environ.get('PROBE_' + v, '')
                              for v in ('plain', 'pixel', 'colour', 'text'))
KEYS = 'wait 50; key Esc'
PLANTED = (17, 23)
NAME = 'wave-engine diff: '


def run(*args, cwd=None):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, cwd=cwd, timeout=100)


def refresh_of(folder):
    with open(os.path.join(folder, 'machine.txt')) as f:
        return int(next(line for line in f if line.startswith('refresh ')).split()[1])


def first_refresh_where(program, holds, work, *args):
    """The refresh of the first frame the program's own dump shows `holds` in
    (the last frame's when `holds` is None)."""
    dump = os.path.join(work, 'own-dump')
    subprocess.run([program, *args, '--headless', '--keys', KEYS, '--dump-state', 'every 1', dump],
                   check=True, capture_output=True, timeout=60)
    names = sorted(os.listdir(dump))
    if holds is None:
        found = refresh_of(os.path.join(dump, names[-1]))
        shutil.rmtree(dump)
        return found
    for name in names:
        if holds(os.path.join(dump, name)):
            found = refresh_of(os.path.join(dump, name))
            shutil.rmtree(dump)
            return found
    raise AssertionError('the probe never showed what it plants')


def read_png(path):
    """(width, height, mode, rows of bytes)."""
    with Image.open(path) as im:
        data, stride = im.tobytes(), im.width * len(im.getbands())
        return im.width, im.height, im.mode, [data[y * stride:(y + 1) * stride]
                                              for y in range(im.height)]


def screen(folder):
    """The dumped frame's rows of indexes."""
    return read_png(os.path.join(folder, 'screen.png'))[3]


def register(folder, index):
    with open(os.path.join(folder, 'dac.txt')) as f:
        lines = [line.split() for line in f if line[0].isdigit() or line[0] == ' ']
    return tuple(int(v) for v in lines[index][1:])


class Diff(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.out = os.path.join(self.work, 'out')

    def tearDown(self):
        shutil.rmtree(self.work)

    def diff(self, a, b, *more):
        return run('diff', '--out', self.out, '--keys', KEYS, a, b, *more)

    def assert_one_line(self, text, status, result, name=NAME):
        self.assertEqual(result.returncode, status, result.stderr + result.stdout)
        lines = text.splitlines()
        self.assertEqual(len(lines), 1, text)
        self.assertTrue(lines[0].startswith(name), lines[0])
        return lines[0]

    def test_a_planted_pixel_is_found_at_its_refresh_with_both_states_and_the_picture(self):
        planted = first_refresh_where(
            PIXEL, lambda f: screen(f)[PLANTED[1]][PLANTED[0]] == 9, self.work)
        result = self.diff(PLAIN, PIXEL)
        line = self.assert_one_line(result.stdout, 1, result)
        self.assertIn(f'part at refresh {planted}: frame (1 pixel)', line)
        a, b = os.path.join(self.out, 'a'), os.path.join(self.out, 'b')
        self.assertEqual((refresh_of(a), refresh_of(b)), (planted, planted))
        self.assertNotEqual(screen(a)[PLANTED[1]][PLANTED[0]], 9)
        self.assertEqual(screen(b)[PLANTED[1]][PLANTED[0]], 9)
        width, height, mode, rows = read_png(os.path.join(self.out, 'difference.png'))
        self.assertEqual((width, height, mode), (320, 200, 'RGB'))
        marked = [(x, y) for y in range(height) for x in range(width)
                  if rows[y][x * 3:x * 3 + 3] == b'\xff\x00\xff']
        self.assertEqual(marked, [PLANTED])
        self.assertLessEqual(max(max(row[:PLANTED[0] * 3] + row[PLANTED[0] * 3 + 3:]) if y == PLANTED[1]
                                 else max(row) for y, row in enumerate(rows)), 64,
                             'the frame under the mark is dimmed')
        self.assertGreater(max(rows[100]), 0, "B's frame shows through")
        self.assertEqual(sorted(os.listdir(self.out)), ['a', 'b', 'difference.png'])

    def test_a_changed_colour_register_is_named(self):
        changed = first_refresh_where(COLOUR, lambda f: register(f, 7) == (30, 35, 14), self.work)
        result = self.diff(PLAIN, COLOUR)
        line = self.assert_one_line(result.stdout, 1, result)
        self.assertIn(f'part at refresh {changed}: colour 7;', line)
        b = os.path.join(self.out, 'b')
        self.assertEqual(register(os.path.join(self.out, 'a'), 7), (28, 35, 14))
        self.assertEqual(register(b, 7), (30, 35, 14))
        # Every pixel of colour 7 shows otherwise, and only those.
        rows = read_png(os.path.join(self.out, 'difference.png'))[3]
        indexes = screen(b)
        for y in range(200):
            for x in range(320):
                self.assertEqual(rows[y][x * 3:x * 3 + 3] == b'\xff\x00\xff', indexes[y][x] == 7,
                                 (x, y))

    def test_a_changed_line_of_text_is_named_by_its_row(self):
        def second_line(folder):
            path = os.path.join(folder, 'text.txt')
            if not os.path.exists(path):
                return None
            with open(path, encoding='utf-8') as f:
                return f.read().splitlines()[2]
        changed = first_refresh_where(TEXT, lambda f: second_line(f) == 'a line of its own',
                                      self.work)
        result = self.diff(PLAIN, TEXT)
        line = self.assert_one_line(result.stdout, 1, result)
        self.assertIn(f'part at refresh {changed}: text (row 1);', line)
        self.assertEqual(second_line(os.path.join(self.out, 'a')), 'a line')
        self.assertEqual(second_line(os.path.join(self.out, 'b')), 'a line of its own')

    def test_identical_runs_agree_and_leave_nothing(self):
        for a, b, more in [(PLAIN, PLAIN, []),
                           (PIXEL, PIXEL, []),
                           (PLAIN + ' --frames 30', PLAIN + ' --frames 30', []),
                           (PLAIN, PLAIN, ['--', '--frames', '30'])]:
            with self.subTest(a=a, more=more):
                os.makedirs(os.path.join(self.out, 'a'))  # an earlier result, replaced
                result = self.diff(a, b, *more)
                self.assertIn('the runs agree to the end',
                              self.assert_one_line(result.stdout, 0, result))
                self.assertFalse(os.path.exists(self.out))
        os.makedirs(self.out)
        open(os.path.join(self.out, 'notes'), 'w').close()
        result = self.diff(PLAIN, PLAIN)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(os.listdir(self.out), ['notes'], "the user's own file stays")

    def test_one_program_twice_with_different_settings(self):
        # B set to end after 30 refreshes parts from A at the first refresh after
        # B's last frame at which A shows another.
        last_of_b = first_refresh_where(PLAIN, None, self.work, '--frames', '30')
        next_frame = first_refresh_where(PLAIN, lambda f: refresh_of(f) > last_of_b, self.work)
        result = self.diff(PLAIN, PLAIN + ' --frames 30')
        line = self.assert_one_line(result.stdout, 1, result)
        self.assertIn(f'part at refresh {next_frame}: B has ended', line)
        self.assertTrue(os.path.isdir(os.path.join(self.out, 'b')))

    def test_a_run_that_ends_early_parts_at_the_others_next_frame(self):
        result = run('diff', '--out', self.out, '--keys', 'wait 10; key Esc', PLAIN,
                     PLAIN + ' --frames 5')
        line = self.assert_one_line(result.stdout, 1, result)
        self.assertIn('B has ended', line)
        result = run('diff', '--out', self.out, '--keys', 'wait 10; key Esc',
                     PLAIN + ' --frames 5', PLAIN)
        self.assertIn('A has ended', self.assert_one_line(result.stdout, 1, result))

    def test_usage_mistakes_exit_2_with_one_line(self):
        missing = os.path.join(self.work, 'no', 'such', 'folder')
        for args, says in [([], 'wave-engine: expected a command'),
                           (['frob'], 'wave-engine: unknown command frob'),
                           (['--no-such-option'], 'wave-engine: unknown command --no-such'),
                           (['diff'], 'expected two programs'),
                           (['diff', '--keys', KEYS, PLAIN], 'not 1'),
                           (['diff', '--keys', KEYS, PLAIN, PLAIN, PLAIN], 'not 3'),
                           (['diff', PLAIN, PLAIN], '--keys SCRIPT is needed'),
                           (['diff', PLAIN, PLAIN, '--keys'], '--keys needs a value'),
                           (['diff', '--bogus', PLAIN, PLAIN], 'unknown option --bogus'),
                           (['diff', '--keys', KEYS, ' ', PLAIN], 'empty'),
                           (['diff', '--keys', KEYS, '--out', missing, PLAIN, PLAIN], missing)]:
            with self.subTest(args=args):
                result = run(*args, cwd=self.work)
                self.assertIn(says, self.assert_one_line(result.stderr, 2, result,
                                                         NAME if args[:1] == ['diff'] else 'wave-engine: '))
                self.assertEqual(result.stdout, '')
        self.assertEqual(os.listdir(self.work), [], 'a mistake writes nothing')

    def test_a_failing_run_exits_3_naming_it(self):
        for b, says in [('/no/such/program', 'cannot start /no/such/program'),
                        (PLAIN + ' --frames abc', 'exited with status 2 (')]:
            with self.subTest(b=b):
                result = self.diff(PLAIN, b)
                self.assertIn(says, self.assert_one_line(result.stderr, 3, result))
        result = run('diff', '--out', self.out, '--keys', 'key NoSuchKey', PLAIN, PLAIN)
        self.assertIn('exited with status', self.assert_one_line(result.stderr, 3, result))
        self.assertTrue(os.path.exists(os.path.join(self.out, 'run-a.log')), 'the log is kept')
        self.assertFalse(os.path.exists(os.path.join(self.out, 'run-a')), 'the dump is not')

    def test_help_and_version(self):
        for args in (['--help'], ['diff', '--help']):
            result = run(*args)
            self.assertEqual(result.returncode, 0)
            self.assertTrue(result.stdout.startswith('usage: wave-engine diff [--out DIR] --keys SCRIPT A B'))
            self.assertIn('Exit status: 0 the runs agree', result.stdout)
        result = run('--version')
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r'^wave-engine \d+\.\d+')


if __name__ == '__main__':
    unittest.main()
