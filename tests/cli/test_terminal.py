"""qmr-host on a terminal: the shell's help and Tab completion, the progress line of a quiet run."""
import tempfile
import unittest

from cli_support import QMR_HOST, SOURCE, Terminal


class OnATerminal(unittest.TestCase):
    def test_shell_help_and_completion(self):
        """help without an argument, and Tab: command words, option words, quoted layer, combination, menu,
        row and button names. Every completed line must run and every check hold, so the exit code tells."""
        with tempfile.TemporaryDirectory() as home:
            shell = Terminal([QMR_HOST, "shell", "--quiet"], SOURCE, home)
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
        self.assertIn("The module:", text, "help without an argument: no overview")
        self.assertIn("  load ", text, "help without an argument: no overview")
        self.assertNotIn("no command", text, "help without an argument failed")
        self.assertEqual(status, 0, "the shell ended badly: a completion went wrong\n" + text)

    def test_quiet_progress(self):
        """--quiet on a terminal shows which script of how many runs, on a line that is gone at the end."""
        scripts = ["examples/store-and-check.qmr", "examples/fault.qmr"]
        with tempfile.TemporaryDirectory() as home:
            terminal = Terminal([QMR_HOST, "run", "--quiet"] + scripts, SOURCE, home)
            status = terminal.wait()
            text = terminal.text()
        self.assertEqual(status, 0, repr(text))
        for number, script in enumerate(scripts, 1):
            with self.subTest(script=script):
                self.assertIn(f"\r\x1b[K[{number}/2] {script}", text, "no progress line")
        self.assertTrue(text.endswith("\r\x1b[Kpassed  examples/store-and-check.qmr: 6 checks held\r\n"
                                      "passed  examples/fault.qmr: 4 checks held\r\n"
                                      "qmr-host: 2 passed, 0 failed\r\n"), f"the verdicts do not end it\n{text!r}")


if __name__ == "__main__":
    unittest.main()
