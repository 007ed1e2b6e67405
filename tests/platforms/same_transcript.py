#!/usr/bin/env python3
"""The same scenario played by the Linux bench and by the Windows bench (under wine) writes the same
transcript, apart from paths: each qmr-host plays it with --transcript, and the two files are compared line
by line once every quoted path is cut to its last part and line ends are read alike.

    same_transcript.py --linux QMR_HOST --windows QMR_HOST_EXE --emulator RUNNER... --scenario FILE.qmr

Run by CTest in the Windows build (tests/platforms/CMakeLists.txt); every process is bounded in time.
"""
import argparse
import difflib
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TIMEOUT = 120
# A quoted text that holds a folder separator of either system: a path, which differs between the two.
QUOTED_PATH = re.compile(r'"([^"]*[/\\][^"]*)"')

OPTIONS = None


def without_paths(line):
    return QUOTED_PATH.sub(lambda match: '"' + re.split(r"[/\\]", match.group(1))[-1] + '"', line)


def transcript(command, folder, name):
    file = Path(folder) / name
    result = subprocess.run(command + ["run", "--quiet", "--transcript", str(file), OPTIONS.scenario],
                            cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            encoding="utf-8", errors="replace", timeout=TIMEOUT)
    if result.returncode != 0:
        raise AssertionError(f"{name}: exit {result.returncode}\n{result.stdout}{result.stderr}")
    # Universal line ends: the Windows bench writes text files with CR LF, as Windows programs do.
    return [without_paths(line) for line in file.read_text(encoding="utf-8").splitlines()]


class SameTranscript(unittest.TestCase):
    def test_the_scenario_plays_alike_on_both_systems(self):
        with tempfile.TemporaryDirectory() as folder:
            linux = transcript([OPTIONS.linux], folder, "linux.txt")
            windows = transcript(OPTIONS.emulator + [OPTIONS.windows], folder, "windows.txt")
        self.assertGreater(len(linux), 10, "the scenario wrote a transcript")
        difference = "\n".join(difflib.unified_diff(linux, windows, "Linux", "Windows", lineterm=""))
        self.assertEqual(linux, windows, "the transcripts differ:\n" + difference)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--emulator", nargs="+", required=True)
    parser.add_argument("--scenario", required=True)
    OPTIONS = parser.parse_args()
    if not Path(OPTIONS.linux).is_file():
        sys.exit(f"no Linux bench at {OPTIONS.linux}: build it first (cmake --preset dev && "
                 "cmake --build --preset dev --target qmr-host Quillmere; make windows does)")
    unittest.main(argv=[sys.argv[0]], verbosity=2)


if __name__ == "__main__":
    main()
