#!/usr/bin/env python3
"""Prints every TestCase class of the test_*.py files beside this one, a line each: its name as unittest runs
it (`python3 -m unittest test_terminal.OnATerminal`), then the ctest labels the class asks for in its
`ctest_labels` attribute, if any. A file that cannot be imported is listed by its module name, so that the
run of it fails with the reason."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def tests_of(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from tests_of(test)
        else:
            yield test


def cases():
    found = {}
    for test in tests_of(unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)):
        if isinstance(test, unittest.loader._FailedTest):  # the module did not import
            found[test._testMethodName] = ()
        else:
            name = type(test).__module__ + "." + type(test).__qualname__
            found[name] = tuple(getattr(type(test), "ctest_labels", ()))
    return sorted(found.items())


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    for name, labels in cases():
        print(" ".join((name,) + labels))
