"""What the command-line tests share: where the build under test is, bounded processes, a pseudo-terminal.

The tests are unittest test cases in the test_*.py files of this folder. ctest runs each TestCase class as a
test of its own, cli.MODULE.CLASS without the module's "test_" (tests/cli/CMakeLists.txt); by hand, from the
source folder after a dev build:

    python3 -m unittest discover -s tests/cli -v
    python3 -m unittest discover -s tests/cli -k verdicts

The build under test comes from the environment, as ctest sets it, or else is build/dev:
QMR_HOST (qmr-host), QMR_SOURCE_DIR, QMR_BUILD_DIR, QMR_CMAKE and QMR_CTEST (the tools of that build).
"""
import os
import pty
import select
import signal
import subprocess
import time

# Every process a test starts ends within this many seconds, or the test fails.
TIMEOUT = 120

SOURCE = os.environ.get("QMR_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
BUILD = os.environ.get("QMR_BUILD_DIR") or os.path.join(SOURCE, "build", "dev")
QMR_HOST = os.environ.get("QMR_HOST") or os.path.join(BUILD, "bin", "qmr-host")
CMAKE = os.environ.get("QMR_CMAKE") or "cmake"
CTEST = os.environ.get("QMR_CTEST") or "ctest"


def run(command, cwd=SOURCE, stdin=subprocess.DEVNULL, env=None, input=None):
    """The command's result, its output as text; at most TIMEOUT seconds."""
    return subprocess.run(command, cwd=cwd, stdin=None if input is not None else stdin, input=input, env=env,
                          capture_output=True, text=True, encoding="utf-8", errors="replace", timeout=TIMEOUT)


def shown(result):
    """A result as a failure message shows it."""
    return f"exit {result.returncode}\n--- stdout\n{result.stdout}--- stderr\n{result.stderr}"


class Terminal:
    """A program on a pseudo-terminal: keys typed, everything it wrote read back."""

    def __init__(self, command, cwd, home):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.environ.update(TERM="xterm", HOME=home)
            os.execv(command[0], command)
        self.output = b""
        self.status = None

    def read(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.status is None:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                try:
                    self.output += os.read(self.fd, 65536)
                    continue
                except OSError:  # the other side closed: the process is ending
                    pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)

    def type(self, keys):
        os.write(self.fd, keys.encode("utf-8"))
        self.read(0.3)

    def wait(self, seconds=TIMEOUT):
        """The exit code, or "killed" when the program did not end within `seconds`."""
        end = time.monotonic() + seconds
        while self.status is None and time.monotonic() < end:
            self.read(0.2)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = "killed"
        os.close(self.fd)
        return self.status

    def text(self):
        return self.output.decode("utf-8", "replace")
