#!/usr/bin/env python3
"""qmr-host as a newcomer meets it, checked from outside: the command line and its mistakes, the verdicts
of `run`, the messages of a failed run, the shell on a terminal (help, Tab completion), the progress of a
quiet run, the README's example commands, the test names the docs give, an installation of the bench and
the package installer.

    cli_checks.py CASE --qmr-host PATH --source DIR --build DIR --cmake PATH --ctest PATH

Each CASE is one CTest test (tests/cli/CMakeLists.txt). Every process it starts is bounded in time.
"""
import argparse
import glob
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CASES = {}
TIMEOUT = 120


def case(function):
    CASES[function.__name__.replace("_", "-")] = function
    return function


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def run(command, cwd, stdin=subprocess.DEVNULL, env=None):
    return subprocess.run(command, cwd=cwd, stdin=stdin, env=env, capture_output=True, text=True,
                          encoding="utf-8", errors="replace", timeout=TIMEOUT)


def shown(result):
    return f"exit {result.returncode}\n--- stdout\n{result.stdout}--- stderr\n{result.stderr}"


# ----- qmr-host's own answers, one table a topic: arguments, standard input, the exit code, what the output
# must show and what it must not.

ENDS_IN_ALERT = 'load\nmenu "Speichern in zuletzt verwendete Ebenenkombination"\n'
HELP_FIRST = "help\nload\nexpect menu 32500 flags 0\n"

TABLES = {
    "option-mistakes": [
        (["run", "examples/store-and-check.qmr", "--projct", "examples/office.json"], None, 2,
         r'^qmr-host run: unknown option "--projct"; did you mean "--project"\?', r"File does not exist"),
        (["runn"], None, 2, r'^qmr-host: unknown command "runn"; did you mean "run"\?', None),
        (["--qiet"], None, 2, r'^qmr-host: unknown option "--qiet"; did you mean "--quiet"\?', None),
        (["run", "--trancsript=t.txt", "examples/demo.qmr"], None, 2,
         r'unknown option "--trancsript"; did you mean "--transcript"\?', None),
        (["shell", "extra"], None, 2, r'^qmr-host shell: unexpected argument "extra"', None),
        (["examples/demo.qmr"], None, 2, r"to play a script: qmr-host run examples/demo.qmr", None),
        (["run"], None, 2, r"^qmr-host run: no script given", None),
        (["run", "--quiet", "no-such-script.qmr"], None, 1, r"^no-such-script.qmr: no such file", None),
    ],
    "verdicts": [
        (["run", "--quiet", "examples/store-and-check.qmr"], None, 0,
         r"\Apassed  examples/store-and-check.qmr: \d+ checks held\n\Z", None),
        (["run", "examples/fault.qmr"], None, 0,
         r"\nalert 31021 .*\n(.*\n)*passed  examples/fault.qmr: \d+ checks held\n\Z", None),
        (["run", "--quiet", "examples/store-and-check.qmr", "tests/script/failing/failed-check.qmr"], None, 1,
         r"\Apassed  examples/store-and-check.qmr: \d+ checks held\n"
         r"failed  tests/script/failing/failed-check.qmr: 0 checks held before it failed\n"
         r"qmr-host: 1 passed, 1 failed\n\Z", r"\x1b\["),
    ],
    "messages": [
        # a project file that is not there has no line to name
        (["run", "--quiet", "examples/store-and-check.qmr", "--project", "no-such-project.json"], None, 1,
         r"^no-such-project.json: no such file$", r"no-such-project.json:0"),
        # a script that ends while a window waits: which one, and what would close it
        (["run", "--quiet", "tests/script/failing/ends-in-modal.qmr"], None, 1,
         r'ends-in-modal.qmr:3: modal dialog 31001 "Quillmere" still open: no user action left; the script '
         r'ended while it waited for the user: a user action such as `click "Speichern"`, '
         r'`click "Abbrechen"` or `close` would close it', None),
        (["shell", "--quiet"], ENDS_IN_ALERT, 1,
         r'line 2: alert 31013 "Quillmere - Fehler" still open: no user action left; the script ended while '
         r'it waited for the user: `ok` \("OK"\) would close it', None),
        # a bare `help` lists the commands, in the shell and in a script
        (["shell", "--quiet"], HELP_FIRST, 0, r"^The module:\n  load ", r"no command"),
        (["run", "--quiet", "SCRIPT"], HELP_FIRST, 0, r"^The user:\n(.*\n)*  ok ", r"no command"),
    ],
}


def play_table(options, topic):
    failures = Failures()
    with tempfile.TemporaryDirectory() as folder:
        for arguments, text, code, must, must_not in TABLES[topic]:
            stdin = subprocess.DEVNULL if text is None else subprocess.PIPE
            if "SCRIPT" in arguments:  # the text is a script file's, not standard input
                script = os.path.join(folder, "script.qmr")
                with open(script, "w", encoding="utf-8") as file:
                    file.write(text)
                arguments = [script if a == "SCRIPT" else a for a in arguments]
                stdin, text = subprocess.DEVNULL, None
            result = subprocess.run([options.qmr_host] + arguments, cwd=options.source, input=text,
                                    stdin=None if text is not None else stdin, capture_output=True, text=True,
                                    encoding="utf-8", errors="replace", timeout=TIMEOUT)
            said = result.stdout + result.stderr
            where = "qmr-host " + " ".join(arguments)
            failures.check(result.returncode == code, f"{where}: exit {result.returncode}, not {code}\n{shown(result)}")
            output = result.stdout if must.startswith(r"\A") else said
            failures.check(re.search(must, output, re.M) is not None,
                           f"{where}: no match for {must!r}\n{shown(result)}")
            if must_not:
                failures.check(re.search(must_not, said) is None, f"{where}: shows {must_not!r}\n{shown(result)}")
    return failures


@case
def option_mistakes(options):
    return play_table(options, "option-mistakes")


@case
def verdicts(options):
    return play_table(options, "verdicts")


@case
def messages(options):
    return play_table(options, "messages")


# ----- On a terminal

class Terminal:
    """qmr-host on a pseudo-terminal: keys typed, everything it wrote read back."""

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
        end = time.monotonic() + seconds
        while self.status is None and time.monotonic() < end:
            self.read(0.2)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = "killed"
        return self.status

    def text(self):
        return self.output.decode("utf-8", "replace")


@case
def shell_terminal(options):
    """help without an argument, and Tab: command words, option words, quoted layer, combination, menu,
    row and button names. Every completed line must run and every check hold, so the exit code tells."""
    failures = Failures()
    with tempfile.TemporaryDirectory() as home:
        shell = Terminal([options.qmr_host, "shell", "--quiet"], options.source, home)
        shell.read(1.0)
        shell.type("help\n")
        for keys in ['lay\t', 'hi\t', '"Fen\t', '\n',                 # layer hide "Fenster und Türen"
                     'expect la\t', '"Fenster u\t', 'hid\t', '\n',    # expect layer "Fenster und Türen" hidden
                     'lo\t', '\n',                                    # load
                     'menu "Quillmere.\t', '\n',                      # the dialog opens and waits
                     'select "Oberg\t', '\n', 'click "Spei\t', '\n',  # its list's row, its button
                     'expect current "Oberg\t', '\n', 'quit\n']:
            shell.type(keys)
        status = shell.wait()
        text = shell.text()
        failures.check("The module:" in text and "  load " in text, "help without an argument: no overview\n" + text)
        failures.check("no command" not in text, "help without an argument failed\n" + text)
        failures.check(status == 0, f"the shell ended with {status}: a completion went wrong\n" + text)
    return failures


@case
def quiet_progress(options):
    """--quiet on a terminal shows which script of how many runs, on a line that is gone at the end."""
    failures = Failures()
    scripts = ["examples/store-and-check.qmr", "examples/fault.qmr"]
    with tempfile.TemporaryDirectory() as home:
        terminal = Terminal([options.qmr_host, "run", "--quiet"] + scripts, options.source, home)
        status = terminal.wait()
        text = terminal.text()
        failures.check(status == 0, f"exit {status}\n{text!r}")
        for number, script in enumerate(scripts, 1):
            failures.check(f"\r\x1b[K[{number}/2] {script}" in text, f"no progress line for {script}\n{text!r}")
        failures.check(text.endswith("\r\x1b[Kpassed  examples/store-and-check.qmr: 6 checks held\r\n"
                                     "passed  examples/fault.qmr: 4 checks held\r\n"
                                     "qmr-host: 2 passed, 0 failed\r\n"), f"the verdicts do not end it\n{text!r}")
    return failures


# ----- What the documents promise

def readme_section(source, title):
    with open(os.path.join(source, "README.md"), encoding="utf-8") as file:
        text = file.read()
    section = text.split("\n## " + title + "\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```sh\n(.*?)```", section, re.S)


@case
def readme_examples(options):
    """Every command of the README's "Working with the bench", run as written from the source folder."""
    failures = Failures()
    lines = [line.split(" #", 1)[0].strip() for block in readme_section(options.source, "Working with the bench")
             for line in block.splitlines()]
    lines = [line for line in lines if line]
    failures.check(len(lines) >= 4, f"the README shows only {lines}")
    for line in lines:
        failures.check(line.startswith("build/dev/bin/qmr-host"), f"not a qmr-host command: {line}")
        # The build under test stands in for build/dev, the module the validator line names included.
        command = line.replace("build/dev/bin/", os.path.dirname(os.path.abspath(options.qmr_host)) + "/")
        result = run(["sh", "-c", command], options.source)
        failures.check(result.returncode == 0, f"{line}\n{shown(result)}")
        for named in re.findall(r"examples/\S+", line):
            failures.check(glob.glob(os.path.join(options.source, named)), f"{line}: no {named}")
    return failures


DOCUMENTS = ["README.md"] + ["docs/" + name for name in ("bench.md", "script.md", "toolkit.md", "resources.md",
                                                          "performance.md")]
FILE_SUFFIXES = (".apx", ".qmr", ".json", ".md", ".cpp", ".hpp", ".cmake", ".txt", ".grc", ".py", ".png", ".so",
                 ".deb", ".gz", ".in")


@case
def docs_test_names(options):
    """Test names in the documents are CTest's: every `ctest -R PATTERN` matches a test, and every name written
    as `Prefix.name` in backticks is one (or, ending in `.*`, begins some). Prefix is a test group's (addon,
    cli) or capitalised (Scenario); `options.scale` and the like are code."""
    failures = Failures()
    listing = run([options.ctest, "-N", "--test-dir", options.build], options.source)
    names = re.findall(r"^\s*Test\s+#\d+: (\S+)", listing.stdout, re.M)
    prefixes = {re.split(r"[./]", name)[0] for name in names}
    if not failures.check(len(names) > 100, f"ctest -N lists {len(names)} tests\n{shown(listing)}"):
        return failures
    for document in DOCUMENTS:
        path = os.path.join(options.source, document)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as file:
            text = file.read()
        for pattern in re.findall(r"\bctest\b[^\n`]*?-R\s+'?([^'\s`]+)'?", text):
            failures.check(any(re.search(pattern, name) for name in names),
                           f"{document}: `ctest -R {pattern}` matches no test")
        for name in re.findall(r"`([A-Za-z][\w-]*\.[\w.*-]+)`", text):
            if name.endswith(FILE_SUFFIXES) or not (name[0].isupper() or name.split(".")[0] in prefixes):
                continue
            known = (any(n.startswith(name[:-1]) for n in names) if name.endswith(".*") else name in names)
            failures.check(known, f"{document}: `{name}` is no test name")
    return failures


# ----- An installation, and the package installer

@case
def installed_demo(options):
    """cmake --install into a temporary prefix; the installed qmr-host plays the demo and the examples with
    the installed module and libraries, not the build's."""
    failures = Failures()
    with tempfile.TemporaryDirectory() as prefix:
        result = run([options.cmake, "--install", options.build, "--prefix", prefix], options.source)
        if not failures.check(result.returncode == 0, "cmake --install failed\n" + shown(result)):
            return failures
        host = os.path.join(prefix, "bin", "qmr-host")
        module = os.path.join(prefix, "lib", "quillmere", "Quillmere.apx")
        examples = os.path.join(prefix, "share", "quillmere", "examples")
        for path in [host, module, os.path.join(examples, "office.json"),
                     os.path.join(prefix, "share", "doc", "quillmere", "docs", "bench.md")]:
            failures.check(os.path.exists(path), f"not installed: {path}")
        with tempfile.TemporaryDirectory() as elsewhere:  # nothing of the source or build tree around
            demo = run([host], elsewhere)
            failures.check(demo.returncode == 0, "the installed demo failed\n" + shown(demo))
            failures.check(f'note  module unloaded: "{module}"' in demo.stdout,
                           "the installed demo did not use the installed module\n" + demo.stdout[-2000:])
            scripts = [os.path.join(examples, name) for name in ("store-and-check.qmr", "fault.qmr")]
            played = run([host, "run", "--quiet", "--project", os.path.join(examples, "office.json")] + scripts,
                         elsewhere)
            failures.check(played.returncode == 0, "the installed examples failed\n" + shown(played))
        libraries = run(["ldd", host], prefix)
        for library in ("libGSRoot.so", "libRS.so", "libDG.so"):
            found = re.search(library + r" => (\S+)", libraries.stdout)
            failures.check(found is not None and os.path.realpath(found.group(1)).startswith(
                os.path.realpath(prefix)), f"{library} is not taken from the prefix\n{libraries.stdout}")
    return failures


@case
def install_deps(options):
    """The installer reads the one list (comments, blank lines), finds what is missing and names the one
    apt-get line to run; --check never installs."""
    failures = Failures()
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "tools", "setup"))
        shutil.copy(os.path.join(options.source, "tools", "setup", "install-deps"), os.path.join(root, "tools", "setup"))
        with open(os.path.join(root, "tools", "debian-packages.txt"), "w") as file:
            file.write("# a comment\ncmake   # present on every machine that builds this\n\n"
                       "qmr-no-such-package-a qmr-no-such-package-b\n")
        script = os.path.join(root, "tools", "setup", "install-deps")
        result = run(["bash", script, "--check"], root)
        failures.check(result.returncode == 1, "missing packages: not exit 1\n" + shown(result))
        failures.check(re.search(r"^apt-get install qmr-no-such-package-a qmr-no-such-package-b$", result.stderr,
                                 re.M) is not None, "not the one apt-get line\n" + shown(result))
        with open(os.path.join(root, "tools", "debian-packages.txt"), "w") as file:
            file.write("cmake\n")
        result = run(["bash", script, "--check"], root)
        failures.check(result.returncode == 0 and result.stdout + result.stderr == "",
                       "nothing missing: not a quiet exit 0\n" + shown(result))
        result = run(["bash", script, "--check", "--npm", root], root)
        failures.check(result.returncode == 1 and "has no package-lock.json" in result.stderr,
                       "--npm without a lock file\n" + shown(result))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    for option in ("--qmr-host", "--source", "--build", "--cmake", "--ctest"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    failures = CASES[options.case](options)
    for message in failures.messages:
        print("FAILED: " + message, file=sys.stderr)
    print(f"{options.case}: {'passed' if not failures.messages else f'{len(failures.messages)} failed'}")
    return 1 if failures.messages else 0


if __name__ == "__main__":
    sys.exit(main())
