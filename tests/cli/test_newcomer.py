"""What a newcomer meets in the second hour, checked from outside: a checkout deep in the file system, the
make targets and the packages each installs, the shell on a terminal, the messages for the usual mistakes,
fuzz/run without a fuzz build, Ctrl-C during a run with pictures, the installed package, and an allocation
failure that reaches the module.

Each TestCase is one CTest test (tests/cli/CMakeLists.txt), run as `python3 -m unittest test_newcomer.CLASS`
with QMR_HOST (qmr-host), QMR_SOURCE_DIR, QMR_BUILD_DIR, QMR_CMAKE and QMR_CPACK in the environment. Every
process it starts is bounded in time.
"""
import errno
import gzip
import os
import pty
import re
import select
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest

QMR_HOST = os.environ.get("QMR_HOST", "")
SOURCE = os.environ.get("QMR_SOURCE_DIR", "")
BUILD = os.environ.get("QMR_BUILD_DIR", "")
BOUND = 120  # seconds any process may take


def setUpModule():
    if not (QMR_HOST and SOURCE and BUILD):
        raise unittest.SkipTest("run me through ctest (QMR_HOST, QMR_SOURCE_DIR and QMR_BUILD_DIR are not set)")


def run(command, cwd=None, text_in=None, env=None):
    return subprocess.run(command, cwd=cwd or SOURCE, input=text_in, env=env, capture_output=True, text=True,
                          encoding="utf-8", errors="replace", timeout=BOUND,
                          stdin=None if text_in is not None else subprocess.DEVNULL)


def shown(result):
    return f"exit {result.returncode}\n--- stdout\n{result.stdout}--- stderr\n{result.stderr}"


def write(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


class DeepBuildFolder(unittest.TestCase):
    """The browser tests as CTest runs them from a build folder whose path is 150 characters long: there, and
    with TMPDIR inside it, as the test presets set it."""

    ctest_labels = ("browser",)  # run as the browser tests are: alone

    def test_the_browser_tests_pass(self):
        if shutil.which("node") is None:
            self.skipTest("node is not installed")
        browser_tests = os.path.join(SOURCE, "tests", "browser")
        with tempfile.TemporaryDirectory() as base:
            deep = os.path.join(base, "b")
            deep += "u" * max(0, 150 - len(deep))
            temporary = os.path.join(deep, "tmp")
            os.makedirs(temporary)
            env = dict(os.environ, TMPDIR=temporary, QMR_HOST=QMR_HOST, QMR_SOURCE_DIR=SOURCE)
            for name in ("session", "drawing"):
                with self.subTest(name):
                    result = run(["node", os.path.join(browser_tests, name + ".test.mjs")], cwd=deep, env=env)
                    if result.returncode == 77:
                        self.skipTest(result.stdout.strip())
                    self.assertEqual(result.returncode, 0, shown(result))


class MakeTargets(unittest.TestCase):
    """Each make target installs the packages it needs: the browser's only for the targets whose tests use
    it, so that the demo and the package need no node, npm or chromium."""

    BROWSER = {"test", "asan", "clang", "coverage"}

    def test_only_the_targets_with_browser_tests_install_npm_packages(self):
        for target in ("demo", "package", "bench", "lint", "test", "asan", "clang", "coverage"):
            with self.subTest(target):
                result = run(["make", "-n", "-C", SOURCE, target])
                self.assertEqual(result.returncode, 0, shown(result))
                install = [line for line in result.stdout.splitlines() if "install-deps" in line]
                self.assertEqual(len(install), 1, shown(result))
                self.assertIn("--for " + target, install[0])
                self.assertEqual("--npm tests/browser" in install[0], target in self.BROWSER, install[0])

    def test_a_target_is_given_the_packages_listed_for_it_and_for_all(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "tools", "setup"))
            script = shutil.copy(os.path.join(SOURCE, "tools", "setup", "install-deps"),
                                 os.path.join(root, "tools", "setup"))
            write(os.path.join(root, "tools", "debian-packages.txt"),
                  "qmr-no-such-everywhere   # every target\n"
                  "qmr-no-such-browser      @test @asan   # the browser tests\n"
                  "qmr-no-such-packager     @package\n")
            cases = {
                "demo": "qmr-no-such-everywhere",
                "test": "qmr-no-such-everywhere qmr-no-such-browser",
                "package": "qmr-no-such-everywhere qmr-no-such-packager",
                None: "qmr-no-such-everywhere qmr-no-such-browser qmr-no-such-packager",
            }
            for target, missing in cases.items():
                with self.subTest(target or "no --for"):
                    result = run(["bash", script, "--check"] + (["--for", target] if target else []), cwd=root)
                    self.assertEqual(result.returncode, 1, shown(result))
                    self.assertRegex(result.stderr, "(?m)^apt-get install " + missing + "$")


class Terminal:
    """qmr-host on a pseudo-terminal: `expect` reads until the output shows a text, bounded in time."""

    def __init__(self, arguments, home):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(SOURCE)
            os.environ.update(TERM="xterm", HOME=home)
            os.execv(QMR_HOST, [QMR_HOST] + arguments)
        self.output = ""
        self.seen = 0

    def send(self, keys):
        os.write(self.fd, keys.encode("utf-8"))

    def expect(self, pattern):
        """Waits for `pattern` in what came after the last match; returns the text up to its end."""
        end = time.monotonic() + BOUND
        while True:
            found = re.search(pattern, self.output[self.seen:])
            if found:
                taken = self.output[self.seen:self.seen + found.end()]
                self.seen += found.end()
                return taken
            ready, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                raise AssertionError(f"waited in vain for {pattern!r}; the terminal shows:\n{self.output}")
            try:
                self.output += os.read(self.fd, 65536).decode("utf-8", "replace")
            except OSError:
                raise AssertionError(f"qmr-host ended before {pattern!r}:\n{self.output}")

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


PROMPT = r"qmr> "


class ShellOnATerminal(unittest.TestCase):
    """Ctrl-C drops the line being typed and the shell reads on; each line entered is in the history file
    at once, whatever ends the shell; the file keeps the latest thousand lines."""

    def test_ctrl_c_drops_the_line_and_history_is_written_as_lines_are_entered(self):
        with tempfile.TemporaryDirectory() as home:
            shell = Terminal(["shell", "--quiet"], home)
            try:
                shell.expect(PROMPT)
                shell.send('layer hide "Wände')
                shell.send("\x03")
                shell.expect(PROMPT)
                shell.send('say "weiter"\n')
                shell.expect(PROMPT)
                shell.send("project show\n")
                shell.expect(r'layer 1 "Wände": shown')
            finally:
                shell.kill()  # no clean exit: what was entered must be in the file already
            with open(os.path.join(home, ".qmr_history"), encoding="utf-8") as file:
                history = file.read()
            self.assertIn("project\\040show", history)
            self.assertIn("say\\040\"weiter\"", history)
            self.assertNotIn("layer", history, "a dropped line went into the history")

    def test_the_history_file_keeps_the_latest_thousand_lines(self):
        with tempfile.TemporaryDirectory() as home:
            write(os.path.join(home, ".qmr_history"),
                  "_HiStOrY_V2_\n" + "".join(f"say\\040\"{n}\"\n" for n in range(1500)))
            shell = Terminal(["shell", "--quiet"], home)
            try:
                shell.expect(PROMPT)
                shell.send("menus\n")
                shell.expect(PROMPT)
            finally:
                shell.kill()
            with open(os.path.join(home, ".qmr_history"), encoding="utf-8") as file:
                lines = file.read().splitlines()
            self.assertLessEqual(len(lines), 1001)
            self.assertGreaterEqual(len(lines), 900)
            self.assertEqual(lines[-1], "menus")
            self.assertEqual(lines[-2], 'say\\040"1499"')


class ShellAnswers(unittest.TestCase):
    """The shell's `quit` while a modal dialog waits, and the answers a quiet shell still gives."""

    def test_quit_while_a_modal_dialog_waits_ends_the_session_there(self):
        result = run([QMR_HOST, "shell", "--quiet"],
                     text_in='load\nmenu "Quillmere..."\nquit\nsay "danach"\nproject show\n')
        self.assertEqual(result.returncode, 1, shown(result))
        self.assertRegex(result.stderr, r'line 3: modal dialog 31001 "Quillmere" still open: no user action '
                                        r'left; `quit` ended the session while it waited for the user: ')
        self.assertNotIn("project:", result.stdout, "a line after quit ran")

    def test_a_quiet_shell_prints_the_answers_to_questions_and_no_transcript(self):
        result = run([QMR_HOST, "shell", "--quiet"], text_in='load\nproject show\nmenus\n')
        self.assertEqual(result.returncode, 0, shown(result))
        self.assertRegex(result.stdout, r'(?m)^project: 14 layers, 6 layer combinations, current "Erdgeschoss"$')
        self.assertRegex(result.stdout, r'(?m)^  layer 4 "Dach": hidden')
        self.assertRegex(result.stdout, r'(?m)^menu 32500 "Quillmere" in the ')
        self.assertNotRegex(result.stdout, r"(?m)^(call|ret|host) ", "the transcript was printed")


class Mistakes(unittest.TestCase):
    """A project file given as a script, and a menu command before the module is loaded."""

    def test_each_mistake_gets_a_message_that_says_what_to_do(self):
        office = os.path.join("examples", "office.json")
        cases = [
            ("a project file run as a script", ["run", office], None,
             r"^examples/office.json: this looks like a project file, not a script; to play a script on this "
             r"project: qmr-host run SCRIPT --project examples/office.json$"),
            ("a menu before load", ["shell", "--quiet"], 'menu "Quillmere"\n',
             r'^line 1: no menu "Quillmere" \(no module is loaded: `load` loads the one qmr-host was given '
             r'\(--apx\), `load FILE` another\)$'),
        ]
        for what, arguments, text_in, message in cases:
            with self.subTest(what):
                result = run([QMR_HOST] + arguments, text_in=text_in)
                self.assertEqual(result.returncode, 1, shown(result))
                self.assertRegex(result.stderr, "(?m)" + message)
                self.assertNotIn("did you mean", result.stderr)


class FuzzRun(unittest.TestCase):
    """fuzz/run tells a fault from a build without fuzzers or a fuzzer that could not run, and takes --help
    for help. Its fuzzers here are stand-ins that do what libFuzzer does on a finding or a failure."""

    def fuzz_build(self, root, behaviour):
        folder = os.path.join(root, "bin")
        os.makedirs(folder)
        fuzzer = write(os.path.join(folder, "fuzz-script"),
                       "#!/bin/sh\nfor a; do case \"$a\" in -artifact_prefix=*) p=${a#-artifact_prefix=};; esac; "
                       "done\n" + behaviour + "\n")
        os.chmod(fuzzer, stat.S_IRWXU)
        return root

    def test_the_exit_code_and_message_say_what_happened(self):
        runner = os.path.join(SOURCE, "fuzz", "run")
        finding = 'echo crash >"${p}crash-1"; echo "==1==ERROR: AddressSanitizer" >&2; exit 1'
        no_finding = "echo 'cannot open the corpus' >&2; exit 1"
        cases = [
            ("--help", None, ["--help"], 0, r"(?s)\ARuns every fuzzer.*--build BUILD"),
            ("no fuzz build", None, ["1"], 2, r"has no fuzz build \(.*/bin/fuzz-script is missing\): build it with"),
            ("a finding", finding, ["1", "script"], 1, r"script found a fault: .*findings/script-crash-1"),
            ("no finding", no_finding, ["1", "script"], 2, r"fuzz-script failed without a finding \(its log: "),
            ("a word that is neither", None, ["soon"], 2, r'"soon" is neither a number of seconds nor a fuzzer'),
        ]
        for what, behaviour, arguments, code, message in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                build = self.fuzz_build(root, behaviour) if behaviour else root
                result = run([runner, "--build", build] + arguments)
                self.assertEqual(result.returncode, code, shown(result))
                self.assertRegex(result.stdout + result.stderr, message)
                if code != 1:
                    self.assertNotIn("found a fault", result.stderr)


class CtrlCDuringPictures(unittest.TestCase):
    """Ctrl-C during `run --pictures` while a line is under way: the line finishes, the run stops, and the
    page of what ran is written, marked as interrupted. A second Ctrl-C ends qmr-host at once."""

    def start(self, folder):
        """qmr-host waiting in the script's third line, which reads a project file from a pipe."""
        pipe = os.path.join(folder, "project.json")
        os.mkfifo(pipe)
        script = write(os.path.join(folder, "script.qmr"),
                       f'load\nmenu "Quillmere"\nproject open "{pipe}"\nsay "danach"\n')
        self.out = open(os.path.join(folder, "out.txt"), "w+", encoding="utf-8")
        self.addCleanup(self.out.close)
        host = subprocess.Popen([QMR_HOST, "run", "--quiet", "--pictures", os.path.join(folder, "pictures"),
                                 script], cwd=SOURCE, stdout=self.out, stderr=subprocess.STDOUT)
        end = time.monotonic() + BOUND
        while True:  # until qmr-host has the pipe open for reading
            try:
                return host, os.open(pipe, os.O_WRONLY | os.O_NONBLOCK)
            except OSError as error:
                if error.errno != errno.ENXIO or time.monotonic() > end or host.poll() is not None:
                    host.kill()
                    raise

    def output(self):
        self.out.seek(0)
        return self.out.read()

    def interrupt(self, host):
        """Ctrl-C, and a wait until qmr-host has taken it: signals of one kind do not queue up."""
        host.send_signal(signal.SIGINT)
        bit = 1 << (signal.SIGINT - 1)
        end = time.monotonic() + BOUND
        while time.monotonic() < end and host.poll() is None:
            with open(f"/proc/{host.pid}/status", encoding="ascii") as status:
                pending = [int(line.split()[1], 16) for line in status if line.startswith(("SigPnd", "ShdPnd"))]
            if not any(mask & bit for mask in pending):
                return
            time.sleep(0.01)

    def test_ctrl_c_writes_the_page_of_what_ran(self):
        with tempfile.TemporaryDirectory() as folder:
            host, writer = self.start(folder)
            self.interrupt(host)
            with open(os.path.join(SOURCE, "examples", "office.json"), "rb") as project:
                try:
                    os.write(writer, project.read())
                except BrokenPipeError:
                    pass  # Ctrl-C ended qmr-host: the exit code tells
            os.close(writer)
            code = host.wait(BOUND)
            said = self.output()
            self.assertEqual(code, 130, said)
            self.assertRegex(said, r"(?m)^Ctrl-C interrupted the run after .*script.qmr:3$")
            self.assertRegex(said, r"(?m)^stopped .*script.qmr: 0 checks held before Ctrl-C$")
            with open(os.path.join(folder, "pictures", "index.html"), encoding="utf-8") as file:
                page = file.read()
            self.assertIn("script.qmr was interrupted</strong>: Ctrl-C interrupted the run after", page)
            self.assertIn('<img width="', page, "the palette's picture is missing")
            self.assertNotIn("danach", page, "a line after Ctrl-C ran")

    def test_a_second_ctrl_c_ends_it_at_once(self):
        with tempfile.TemporaryDirectory() as folder:
            host, writer = self.start(folder)
            self.interrupt(host)
            self.interrupt(host)
            code = host.wait(BOUND)
            os.close(writer)
            self.assertEqual(code, -signal.SIGINT, self.output())


class InstalledPackage(unittest.TestCase):
    """The .deb of the build under test, unpacked: what it holds, and its qmr-host, which knows where it
    was installed."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        made = run([os.environ.get("QMR_CPACK", "cpack"), "-G", "DEB", "--config",
                    os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.folder.name], cwd=cls.folder.name)
        debs = [os.path.join(folder, name) for folder, _, names in os.walk(cls.folder.name) for name in names
                if name.endswith(".deb") and "_CPack_Packages" not in folder]
        if made.returncode != 0 or len(debs) != 1:
            cls.folder.cleanup()
            raise AssertionError("cpack made no .deb\n" + shown(made))
        cls.deb = debs[0]
        cls.root = os.path.join(cls.folder.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=BOUND)
        cls.host = os.path.join(cls.root, "usr", "bin", "qmr-host")
        cls.docs = os.path.join(cls.root, "usr", "share", "doc", "quillmere")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_version_and_help_say_what_and_where(self):
        version = run([self.host, "--version"], cwd=self.folder.name)
        self.assertEqual(version.returncode, 0, shown(version))
        self.assertRegex(version.stdout, r"\Aqmr-host \d+\.\d+\.\d+\n\Z")
        helped = run([self.host, "--help"], cwd=self.folder.name)
        examples = re.search(r"(?m)^  examples +(\S+) ", helped.stdout)
        documentation = re.search(r"(?m)^  documentation +(\S+): ", helped.stdout)
        self.assertTrue(examples and documentation, shown(helped))
        self.assertTrue(os.path.isfile(os.path.join(examples.group(1), "store-and-check.qmr")), helped.stdout)
        self.assertTrue(os.path.isfile(os.path.join(documentation.group(1), "docs", "bench.md")), helped.stdout)

    def test_validate_without_a_module_validates_the_installed_one(self):
        result = run([self.host, "validate", "--level", "1", "--only", "loading.exports", "--jobs", "1"],
                     cwd=self.folder.name)
        self.assertEqual(result.returncode, 0, shown(result))
        module = os.path.join(os.path.realpath(self.root), "usr", "lib", "quillmere", "Quillmere.apx")
        self.assertIn("qmr-host validate " + module + ":", result.stdout)

    def test_the_documents_links_lead_to_installed_files(self):
        links = 0
        for folder, _, names in os.walk(self.docs, followlinks=False):
            for name in (n for n in names if n.endswith(".md")):
                with open(os.path.join(folder, name), encoding="utf-8") as file:
                    text = file.read()
                for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
                    if re.match(r"[a-z]+:", target):
                        continue
                    links += 1
                    with self.subTest(document=name, link=target):
                        self.assertTrue(os.path.exists(os.path.join(folder, target)))
        self.assertGreater(links, 5)

    def test_it_holds_a_copyright_file_and_a_man_page(self):
        with open(os.path.join(self.docs, "copyright"), encoding="utf-8") as file:
            self.assertRegex(file.read(), r"(?m)^Format: .*copyright-format/1.0/\n(.*\n)*^License: ")
        with gzip.open(os.path.join(self.root, "usr", "share", "man", "man1", "qmr-host.1.gz"), "rt") as file:
            page = file.read()
        self.assertRegex(page, r'(?m)^\.TH QMR-HOST "1"')
        self.assertIn(r"\-\-version", page)
        self.assertIn("/usr/lib/quillmere/Quillmere.apx", page)
        self.assertNotIn(BUILD, page, "the man page names the build folder")

    def test_bench_md_shows_how_to_see_what_the_package_depends_on(self):
        with open(os.path.join(SOURCE, "docs", "bench.md"), encoding="utf-8") as file:
            commands = re.findall(r"(?m)^dpkg-deb --field \S+ Depends$", file.read())
        self.assertEqual(len(commands), 1, "docs/bench.md shows no dpkg-deb line")
        shown_by_it = run(commands[0].split()[:2] + [self.deb, "Depends"], cwd=self.folder.name)
        self.assertEqual(shown_by_it.returncode, 0, shown(shown_by_it))
        for package in ("fonts-dejavu-core", "libedit2", "libicu", "librsvg2-2", "libstdc++6"):
            self.assertIn(package, shown_by_it.stdout)


class ModuleAllocations(unittest.TestCase):
    """`fail-allocation 1` fails the module's next allocation, never one of the bench's own, also when it is
    armed before a click in the palette or in a modal dialog: the module is reached and answers for itself."""

    def test_the_first_allocation_is_the_modules(self):
        cases = {
            "a palette click": 'load\nmenu "Quillmere"\nselect 2 in 31000\nfail-allocation 1\n'
                               'click "Speichern" in 31000\n',
            "a click in the modal dialog": 'load\nmenu "Quillmere..."\n    select "Obergeschoss"\n'
                                           '    fail-allocation 1\n    click "Speichern"\n',
        }
        with tempfile.TemporaryDirectory() as folder:
            for what, script in cases.items():
                with self.subTest(what):
                    result = run([QMR_HOST, "run", write(os.path.join(folder, "script.qmr"), script)])
                    self.assertNotIn("out of memory", result.stderr, shown(result))
                    after = result.stdout.split("fault allocation 1 from now fails\n", 1)[-1]
                    self.assertRegex(after, r"\Auser  click .*\nhost  Host\w+\(", shown(result))


if __name__ == "__main__":
    unittest.main()
