#!/usr/bin/env python3
"""Prints the id of every test method of the test_*.py files beside this one, one a line, as unittest runs
them (`python3 -m unittest ID`). A file that cannot be imported is listed by its module name, so that the
run of it fails with the reason."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def ids(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from ids(test)
        elif isinstance(test, unittest.loader._FailedTest):  # the module did not import
            yield test._testMethodName
        else:
            yield test.id()


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    for test_id in sorted(set(ids(unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)))):
        print(test_id)
