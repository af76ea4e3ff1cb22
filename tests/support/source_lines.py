"""Lines of the project's own sources that tests expect a blame run to name."""

import re


def routine_write_lines(path, routine, any_line=False):
    """The lines of `routine`'s body in `path` that write memory (a copy or a fill);
    every line of the body with `any_line`."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next(i for i, l in enumerate(lines) if re.search(r"\b%s\(\)\s*\{" % routine, l))
    depth, writes = 0, set()
    for number, line in enumerate(lines[start:], start + 1):
        if any_line or re.search(r"\b(memcpy|memset|far_copy|far_fill)\(", line):
            writes.add(number)
        depth += line.count("{") - line.count("}")
        if depth == 0 and number > start + 1:
            return writes
    raise AssertionError("the end of %s was not found in %s" % (routine, path))
