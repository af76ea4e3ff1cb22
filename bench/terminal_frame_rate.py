"""Frames a second and CPU of the wave demo drawn in a terminal, over an
SSH-like connection: a pseudo-terminal read at a fixed rate (10 MB/s unless
told), per kind of output (blocks in true colour, blocks in 256 colours, sixels).

    /usr/bin/python3 bench/terminal_frame_rate.py build/release/wave_demo/wave_demo [MB/s]

The demo waves at SPEED 20 (every frame differs) for 10 s; frames are counted
by the synchronised-update end that closes each one.
"""

import fcntl
import os
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from pty_program import PtyProgram  # noqa: E402
from terminal_screen import SYNC_END  # noqa: E402

DEMO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "wave_demo"
RATE = float(sys.argv[2]) * 1e6 if len(sys.argv) > 2 else 10e6
PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wave_demo", "classifi.pcx")
SECONDS = 10.0
TICK = os.sysconf("SC_CLK_TCK")


def _times(path):
    with open(path) as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()
    return stat[stat.index("(") + 1:stat.rindex(")")], (int(fields[11]) + int(fields[12])) / TICK


def cpu_seconds(pid):
    """User + system time of the whole process (threads that ended included)
    and of the machine's thread."""
    times = {"all": _times("/proc/%d/stat" % pid)[1], "machine": 0.0}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            name, seconds = _times("/proc/%d/task/%s/stat" % (pid, tid))
        except (FileNotFoundError, ProcessLookupError):  # the library's worker threads come and go
            continue
        if name == "machine":
            times["machine"] += seconds
    return times


def drain(program, seconds, rate):
    """Reads at most `rate` bytes a second for `seconds`; the frames and bytes read."""
    start = time.monotonic()
    taken = frames = 0
    tail = b""
    while True:
        now = time.monotonic()
        if now - start >= seconds:
            return frames, taken
        allowed = int((now - start) * rate) - taken
        if allowed <= 0:
            time.sleep(0.001)
            continue
        if not select.select([program.master], [], [], 0.01)[0]:
            continue
        chunk = os.read(program.master, min(allowed, 65536))
        taken += len(chunk)
        frames += (tail + chunk).count(SYNC_END)
        # A terminal answers each status report once it has read what came before.
        for _ in range((tail + chunk).count(b"\x1b[5n")):
            os.write(program.master, b"\x1b[0n")
        tail = chunk[-len(SYNC_END) + 1:]


def measure(name, cols, rows, env_extra):
    folder = tempfile.mkdtemp(prefix="terminal-bench-")
    shutil.copy(PICTURE, os.path.join(folder, "classifi.pcx"))
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(TERM="xterm-256color", COLORTERM="truecolor", PC_VIDEO="terminal", **env_extra)
    program = PtyProgram([DEMO], env, folder, cols, rows)
    try:
        fcntl.ioctl(program.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, cols * 8, rows * 16))
        program.read_until(lambda p: b"velocita." in p.output)
        program.send(b"x")
        program.read_until(lambda p: SYNC_END in p.output)
        program.send(b"+" * 20)
        drain(program, 1.0, RATE)  # SPEED 20 reached, the pipe full
        before = cpu_seconds(program.proc.pid)
        frames, taken = drain(program, SECONDS, RATE)
        after = cpu_seconds(program.proc.pid)
        cpu = {k: 100 * (after.get(k, 0) - before.get(k, 0)) / SECONDS for k in after}
        program.send(b"\x1b")
        while program.proc.poll() is None:
            program.read_some(0.05)
        main = cpu["all"] - cpu["machine"]
        print("%-22s %4dx%-3d %6.1f frames/s  %7.0f KB/frame  CPU: drawing %5.1f %%, machine %5.1f %%"
              % (name, cols, rows, frames / SECONDS, taken / max(frames, 1) / 1024, main, cpu.get("machine", 0)))
    finally:
        program.close()
        shutil.rmtree(folder, True)


print("pty drained at %.0f MB/s, %.0f s each; CPU in %% of one core" % (RATE / 1e6, SECONDS), flush=True)
for cols, rows in ((80, 30), (160, 60)):
    measure("blocks, true colour", cols, rows, {"PC_TERMINAL_PIXELS": "blocks", "PC_TERMINAL_COLOURS": "direct"})
    measure("blocks, 256 colours", cols, rows, {"PC_TERMINAL_PIXELS": "blocks", "PC_TERMINAL_COLOURS": "256"})
    measure("sixels", cols, rows, {"PC_TERMINAL_PIXELS": "sixels"})
