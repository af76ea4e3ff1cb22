"""A small terminal that keeps the character cells a program draws.

It understands what a program drawing pictures in cells sends: cursor moves
(CUP), erase (ED), SGR colours (true colour, 256 colours, reverse), and UTF-8
characters; other sequences are skipped. Each cell keeps its character and the
colours it shows on top and at the bottom (half blocks).
"""

import re

SYNC_END = b"\x1b[?2026l"  # one drawn frame ends so
LEAVE_SCREEN = b"\x1b[?1049l"
STATUS_REPORT, READY = b"\x1b[5n", b"\x1b[0n"  # asked, and answered once drained


def xterm_256(n):
    """An xterm 256-colour index as RGB."""
    if n < 16:
        base = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
                (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
                (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
        return base[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return steps[n // 36], steps[n // 6 % 6], steps[n % 6]
    v = 8 + 10 * (n - 232)
    return v, v, v


class Screen:
    DEFAULT_FG = (255, 255, 255)
    DEFAULT_BG = (0, 0, 0)

    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.clear()
        self._pending = b""
        self.answers = []  # what the terminal says back, for its program's input

    def clear(self):
        self.cells = [[(" ", None, None) for _ in range(self.cols)] for _ in range(self.rows)]
        self.row = self.col = 0
        self.fg = self.bg = None
        self.reverse = False

    def feed(self, data):
        data = self._pending + data
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                m = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*)([@-~])").match(data, i)
                if m is None:
                    if n - i < 64 and not re.match(rb"\x1b[^\[]", data[i:i + 2]):
                        break  # a sequence cut by the read: wait for the rest
                    i += 2
                    continue
                self._csi(m.group(1).decode(), m.group(3).decode())
                i = m.end()
            elif b == 0x0D:
                self.col = 0
                i += 1
            elif b == 0x0A:
                self.row = min(self.row + 1, self.rows - 1)
                i += 1
            elif b < 0x20:
                i += 1
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + length > n:
                    break
                self._put(data[i:i + length].decode(errors="replace"))
                i += length
        self._pending = data[i:]

    def _csi(self, params, final):
        if params.startswith("?"):
            return
        numbers = [int(p) if p else 0 for p in params.split(";")] if params else []
        if final == "H":
            r = numbers[0] if numbers else 1
            c = numbers[1] if len(numbers) > 1 else 1
            self.row, self.col = max(r, 1) - 1, max(c, 1) - 1
        elif final == "J" and numbers and numbers[0] == 2:
            keep = (self.row, self.col)
            self.clear()
            self.row, self.col = keep
        elif final == "m":
            self._sgr(numbers or [0])
        elif final == "n" and numbers == [5]:
            self.answers.append(READY)  # status report: "ready", as terminals answer

    def _sgr(self, n):
        i = 0
        while i < len(n):
            p = n[i]
            if p == 0:
                self.fg = self.bg = None
                self.reverse = False
            elif p == 7:
                self.reverse = True
            elif p == 27:
                self.reverse = False
            elif p in (38, 48) and i + 1 < len(n):
                if n[i + 1] == 2 and i + 4 < len(n):
                    colour = tuple(n[i + 2:i + 5])
                    i += 4
                elif n[i + 1] == 5 and i + 2 < len(n):
                    colour = xterm_256(n[i + 2])
                    i += 2
                else:
                    colour = None
                if p == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            elif p == 39:
                self.fg = None
            elif p == 49:
                self.bg = None
            elif 30 <= p <= 37 or 90 <= p <= 97:
                self.fg = xterm_256(p - 30 if p < 90 else p - 90 + 8)
            elif 40 <= p <= 47 or 100 <= p <= 107:
                self.bg = xterm_256(p - 40 if p < 100 else p - 100 + 8)
            i += 1

    def _put(self, ch):
        if self.row < self.rows and self.col < self.cols:
            fg, bg = self.fg or self.DEFAULT_FG, self.bg or self.DEFAULT_BG
            if self.reverse:
                fg, bg = bg, fg
            self.cells[self.row][self.col] = (ch, fg, bg)
        self.col += 1

    def halves(self, col, row):
        """The colours the cell shows in its top and bottom half."""
        ch, fg, bg = self.cells[row][col]
        fg, bg = fg or self.DEFAULT_FG, bg or self.DEFAULT_BG
        if ch == "\u2580":
            return fg, bg
        if ch == "\u2584":
            return bg, fg
        if ch == "\u2588":
            return fg, fg
        return bg, bg

    def text(self):
        return "\n".join("".join(c[0] for c in line).rstrip() for line in self.cells)
