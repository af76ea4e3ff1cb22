"""Every way out of the wave demo, one table of cases run on each host that
has that way (hosts.py: a real window under Xvfb, the terminal, headless).
After each, every file the run writes is whole and valid, or named as not
written with the exit status saying so; an earlier recording survives a run
killed outright; the terminal is given back; a shell loop stops on Ctrl+C.

    WAVE_DEMO=build/release/wave_demo/wave_demo WAVE_PICTURE=wave_demo/classifi.pcx \\
        /usr/bin/python3 tests/ways_out/test_ways_out.py -v TerminalWaysOut.test_sighup
"""

import contextlib
import os
import resource
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from hosts import DEMO, INSTRUCTIONS, WAIT, HeadlessHost, TerminalHost, WindowHost  # noqa: E402
from run_files import gif_durations, gif_problem, trace_problem  # noqa: E402

WINDOW, TERMINAL, HEADLESS = "window", "terminal", "headless"
EVERY_HOST = {WINDOW, TERMINAL, HEADLESS}


def ends_whole(way, status, saved=True):
    """A run that records and traces, ended by the host's `way`: it exits with
    `status` and both files are whole. `saved`: it says the recording is saved;
    else its last line says what happened to it."""
    def case(test):
        gif, trace = test.path("run.gif"), test.path("run.txt")
        run = test.start("--record", gif, "--trace", trace, esc_last=way == "esc")
        getattr(test, way)(run)
        test.assertEqual(run.wait(WAIT), status, run.stderr())
        test.assertIsNone(gif_problem(gif))
        durations = gif_durations(gif)
        test.assertGreater(len(durations), 10, "the frames recorded before the way out are kept")
        test.assertGreaterEqual(min(durations), 20, durations)
        test.assertIsNone(trace_problem(trace))
        if saved:
            test.assertIn("wave_demo: recording saved to %s\n" % gif, run.stderr())
        else:
            lines = run.stderr().splitlines()
            test.assertTrue(lines[-1].startswith("wave_demo: the "), lines)  # what happened, last
        test.given_back(run)
    return case


def killed_outright(test):
    """SIGKILL mid-recording: no chance to finish, so the file it replaces stays."""
    gif = test.path("keep.gif")
    with open(gif, "wb") as f:
        f.write(b"the recording to keep")
    run = test.start("--record", gif)
    test.sigkill(run)
    test.assertEqual(run.wait(WAIT), -signal.SIGKILL)
    with open(gif, "rb") as f:
        test.assertEqual(f.read(), b"the recording to keep")
    # Its hidden temporary stays; the next run of that name, a minute on,
    # removes it and says so.
    left = [f for f in os.listdir(test.folder) if f.startswith(".keep.gif.")]
    test.assertEqual(len(left), 1, left)
    an_hour_ago = time.time() - 3600
    os.utime(test.path(left[0]), (an_hour_ago, an_hour_ago))
    run = test.run_alone("--keys", "key x", "--frames", "5", "--record", gif)
    test.assertEqual(run.wait(WAIT), 0, run.stderr())
    test.assertIn("wave_demo: removed an unfinished file that a run stopped earlier left beside %s (%s)\n"
                  % (gif, left[0]), run.stderr())
    test.assertEqual(sorted(os.listdir(test.folder)), ["classifi.pcx", "keep.gif"])


def write_error(broken, whole):
    """`broken` written to a full disk: the run goes on to its end, names the
    file once and exits 5; the file of `whole` is whole."""
    def case(test):
        kept = test.path("kept.gif" if whole == "--record" else "kept.txt")
        run = test.start(broken, "/dev/full", whole, kept, esc_last=True)
        test.esc(run)
        test.assertEqual(run.wait(WAIT), 5, run.stderr())
        lines = run.stderr().splitlines()
        test.assertEqual(len([line for line in lines if "/dev/full" in line]), 1, lines)
        test.assertTrue(all(line.startswith("wave_demo: ") for line in lines), lines)
        check = gif_problem if whole == "--record" else trace_problem
        test.assertIsNone(check(kept))
        test.given_back(run)
    return case


@contextlib.contextmanager
def file_size_limit(size):
    """`ulimit -f` for the programs started within: the soft limit only, so
    that it can be lifted again without privileges."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))


def over_the_file_size_limit(test):
    """ulimit -f 8: the recording outgrows it; named as a write error, exit 5."""
    gif = test.path("big.gif")
    with file_size_limit(8 * 1024):
        run = test.start("--record", gif, esc_last=True, wait_recording=False)
    test.esc(run)
    test.assertEqual(run.wait(WAIT), 5, run.stderr())
    lines = run.stderr().splitlines()
    test.assertEqual(len([line for line in lines if "cannot write %s: File too large" % gif in line]), 1,
                     lines)
    test.assertTrue(all(line.startswith("wave_demo: ") for line in lines), lines)
    test.given_back(run)


def a_folder_it_cannot_write(test):
    """A recording in a folder no one may write to (sysfs refuses even root):
    refused in one line before the run starts, no other file written."""
    if not os.path.ismount("/sys"):
        test.skipTest("no sysfs at /sys")
    refused = "/sys/run.gif"
    run = test.run_alone("--keys", "key x; key Esc", "--trace", test.path("run.txt"),
                         "--record", refused)
    test.assertEqual(run.wait(WAIT), 2, run.stderr())
    test.assertEqual(run.stderr(), "wave_demo: cannot create %s: Permission denied\n" % refused)
    test.assertFalse(os.path.exists(test.path("run.txt")), "the trace was started")
    test.given_back(run)


def standard_output_to_a_full_disk(*args):
    """What it prints cannot be written: named once, exit 5."""
    def case(test):
        with open("/dev/full", "wb") as full:
            run = test.program([DEMO, "--headless", "--keys", "key Space", "--frames", "20", *args],
                               stdout=full)
            test.assertEqual(run.wait(WAIT), 5, run.stderr())
        lines = run.stderr().splitlines()
        test.assertEqual(len([line for line in lines if "standard output" in line]), 1, lines)
        test.assertTrue(all(line.startswith("wave_demo: ") for line in lines), lines)
    return case


def standard_output_closed(test):
    """`| head -1` gone: the run stops as the write fails, its files finished,
    and ends by SIGPIPE as a pipeline expects."""
    trace = test.path("run.txt")
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        run = test.program([DEMO, "--headless", "--keys", "key Space; key + x30", "--trace", trace],
                           stdout=write_end)
    finally:
        os.close(write_end)
    test.assertEqual(run.wait(WAIT), -signal.SIGPIPE, run.stderr())
    # Stopped at its first call after the banner: before any event, or with whole lines.
    test.assertIn(trace_problem(trace), (None, "empty"))


def scripted(*args):
    """The key script and the end conditions end the run as the keys would."""
    def case(test):
        gif = test.path("scripted.gif")
        run = test.run_alone("--record", gif, *args)
        test.assertEqual(run.wait(WAIT), 0, run.stderr())
        test.assertEqual(run.stderr(), "wave_demo: recording saved to %s\n" % gif)
        test.assertIsNone(gif_problem(gif))
        test.given_back(run)
    return case


def ctrl_c_ends_a_shell_loop(test):
    """Typed in the terminal: SIGINT to the shell and the demo, the loop stops."""
    shell = test.shell('for i in 1 2; do "$0"; echo next-run; done')
    shell.read_until(INSTRUCTIONS, WAIT)
    shell.send(b"x")
    test.until_shown(shell)
    shell.send(b"\x03")
    test.assertIn(shell.wait(WAIT), (-signal.SIGINT, 128 + signal.SIGINT))
    test.assertNotIn(b"next-run", shell.output, "the loop went on after Ctrl+C")
    test.assertEqual(shell.output.count(INSTRUCTIONS), 1)
    test.assertTrue(shell.terminal_cooked(), "the terminal was left raw")


# name, the hosts that have it, the case.
CASES = [
    ("esc", EVERY_HOST, ends_whole("esc", 0)),
    ("ctrl_c", EVERY_HOST, ends_whole("ctrl_c", -signal.SIGINT)),
    ("sigterm", EVERY_HOST, ends_whole("sigterm", -signal.SIGTERM)),
    ("sighup", EVERY_HOST, ends_whole("sighup", -signal.SIGHUP)),
    ("terminal_hung_up", {TERMINAL}, ends_whole("hang_up", -signal.SIGHUP)),
    ("window_closed", {WINDOW}, ends_whole("close_window", 0)),
    # The X server gone, our connection cut, our window destroyed by another client.
    ("x_server_killed", {WINDOW}, ends_whole("kill_x_server", 4, saved=False)),
    ("connection_killed", {WINDOW}, ends_whole("kill_connection", 4, saved=False)),
    ("window_destroyed", {WINDOW}, ends_whole("destroy_window", 4, saved=False)),
    ("killed_outright_the_earlier_recording_stays", EVERY_HOST, killed_outright),
    ("standard_output_closed", {HEADLESS}, standard_output_closed),
    ("recording_to_a_full_disk", EVERY_HOST, write_error("--record", "--trace")),
    ("trace_to_a_full_disk", EVERY_HOST, write_error("--trace", "--record")),
    ("recording_over_the_file_size_limit", EVERY_HOST, over_the_file_size_limit),
    ("recording_into_a_folder_it_cannot_write", EVERY_HOST, a_folder_it_cannot_write),
    ("standard_output_to_a_full_disk", {HEADLESS}, standard_output_to_a_full_disk()),
    ("help_to_a_full_disk", {HEADLESS}, standard_output_to_a_full_disk("--help")),
    ("the_key_script_ends_on_esc", EVERY_HOST,
     scripted("--keys", "key x; wait 35; key + x20; wait 35; key Esc")),
    ("frames_end_the_run", EVERY_HOST, scripted("--keys", "key x; key + x20", "--frames", "40")),
    ("seconds_end_the_run", EVERY_HOST,
     scripted("--keys", "key x; key + x20", "--seconds", "1.5", "--unpaced")),
    ("ctrl_c_ends_a_shell_loop_and_the_terminal_is_given_back", EVERY_HOST, ctrl_c_ends_a_shell_loop),
]


class WindowWaysOut(WindowHost):
    pass


class TerminalWaysOut(TerminalHost):
    pass


class HeadlessWaysOut(HeadlessHost):
    pass


def add_cases(*test_classes):
    for test_class in test_classes:
        for name, hosts, case in CASES:
            if test_class.host in hosts:
                setattr(test_class, "test_" + name, case)


add_cases(WindowWaysOut, TerminalWaysOut, HeadlessWaysOut)


if __name__ == "__main__":
    unittest.main()
