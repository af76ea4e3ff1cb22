"""Prints the id of every test in a unittest file, one a line (module.Class.test_name),
as the unittest loader finds it: CMake registers each as a test of its own, so
a test written in the file runs without being named anywhere else.

    /usr/bin/python3 tests/support/list_tests.py tests/window/test_showcase.py
"""

import importlib
import os
import sys
import unittest


def test_ids(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from test_ids(test)
        else:
            yield test.id()


def main(path):
    folder, name = os.path.split(os.path.abspath(path))
    sys.path.insert(0, folder)
    module = importlib.import_module(os.path.splitext(name)[0])
    ids = list(test_ids(unittest.defaultTestLoader.loadTestsFromModule(module)))
    broken = [i for i in ids if i.startswith("unittest.loader.")]
    if broken or not ids:
        sys.exit("%s: %s" % (path, "cannot load %s" % broken if broken else "no tests"))
    print("\n".join(ids))


if __name__ == "__main__":
    main(sys.argv[1])
