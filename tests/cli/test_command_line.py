"""qmr-host's own answers on the command line: its mistakes, the verdicts of `run`, the messages of a failed
run. Each table row is the arguments, the standard input, the exit code, what the output must show and what
it must not; each row is a subtest of its own."""
import os
import re
import tempfile
import unittest

from cli_support import QMR_HOST, SOURCE, run, shown

ENDS_IN_ALERT = 'load\nmenu "Speichern in zuletzt verwendete Ebenenkombination"\n'
HELP_FIRST = "help\nload\nexpect menu 32500 flags 0\n"

OPTION_MISTAKES = [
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
]

VERDICTS = [
    (["run", "--quiet", "examples/store-and-check.qmr"], None, 0,
     r"\Apassed  examples/store-and-check.qmr: \d+ checks held\n\Z", None),
    (["run", "examples/fault.qmr"], None, 0,
     r"\nalert 31021 .*\n(.*\n)*passed  examples/fault.qmr: \d+ checks held\n\Z", None),
    (["run", "--quiet", "examples/store-and-check.qmr", "tests/script/failing/failed-check.qmr"], None, 1,
     r"\Apassed  examples/store-and-check.qmr: \d+ checks held\n"
     r"failed  tests/script/failing/failed-check.qmr: 0 checks held before it failed\n"
     r"qmr-host: 1 passed, 1 failed\n\Z", r"\x1b\["),
]

MESSAGES = [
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
]


class CommandLine(unittest.TestCase):
    def play(self, table):
        with tempfile.TemporaryDirectory() as folder:
            for arguments, text, code, must, must_not in table:
                with self.subTest(command="qmr-host " + " ".join(arguments)):
                    if "SCRIPT" in arguments:  # the text is a script file's, not standard input
                        script = os.path.join(folder, "script.qmr")
                        with open(script, "w", encoding="utf-8") as file:
                            file.write(text)
                        arguments = [script if a == "SCRIPT" else a for a in arguments]
                        text = None
                    result = run([QMR_HOST] + arguments, cwd=SOURCE, input=text)
                    said = result.stdout + result.stderr
                    self.assertEqual(result.returncode, code, shown(result))
                    output = result.stdout if must.startswith(r"\A") else said
                    self.assertRegex(output, re.compile(must, re.M), shown(result))
                    if must_not:
                        self.assertNotRegex(said, must_not, shown(result))

    def test_option_mistakes(self):
        """A mistyped command or option is named, with the word meant; nothing runs."""
        self.play(OPTION_MISTAKES)

    def test_verdicts(self):
        """`run` says passed or failed for each script, and how many checks held."""
        self.play(VERDICTS)

    def test_messages(self):
        """A failed run says where and why, and what the user would have to do."""
        self.play(MESSAGES)


if __name__ == "__main__":
    unittest.main()
