"""The bench installed into a temporary prefix, and the installer of the Debian packages."""
import os
import re
import shutil
import tempfile
import unittest

from cli_support import BUILD, CMAKE, SOURCE, run, shown


class Installation(unittest.TestCase):
    def test_installed_demo(self):
        """cmake --install into a temporary prefix; the installed qmr-host plays the demo and the examples with
        the installed module and libraries, not the build's."""
        with tempfile.TemporaryDirectory() as prefix:
            result = run([CMAKE, "--install", BUILD, "--prefix", prefix], SOURCE)
            self.assertEqual(result.returncode, 0, "cmake --install failed\n" + shown(result))
            host = os.path.join(prefix, "bin", "qmr-host")
            module = os.path.join(prefix, "lib", "quillmere", "Quillmere.apx")
            examples = os.path.join(prefix, "share", "quillmere", "examples")
            for path in [host, module, os.path.join(examples, "office.json"),
                         os.path.join(prefix, "share", "doc", "quillmere", "docs", "bench.md")]:
                with self.subTest(installed=path):
                    self.assertTrue(os.path.exists(path), "not installed")
            with tempfile.TemporaryDirectory() as elsewhere:  # nothing of the source or build tree around
                demo = run([host], elsewhere)
                self.assertEqual(demo.returncode, 0, "the installed demo failed\n" + shown(demo))
                self.assertIn(f'note  module unloaded: "{module}"', demo.stdout,
                              "the installed demo did not use the installed module\n" + demo.stdout[-2000:])
                scripts = [os.path.join(examples, name) for name in ("store-and-check.qmr", "fault.qmr")]
                played = run([host, "run", "--quiet", "--project", os.path.join(examples, "office.json")] +
                             scripts, elsewhere)
                self.assertEqual(played.returncode, 0, "the installed examples failed\n" + shown(played))
            libraries = run(["ldd", host], prefix)
            for library in ("libGSRoot.so", "libRS.so", "libDG.so"):
                with self.subTest(library=library):
                    found = re.search(library + r" => (\S+)", libraries.stdout)
                    self.assertIsNotNone(found, libraries.stdout)
                    self.assertTrue(os.path.realpath(found.group(1)).startswith(os.path.realpath(prefix)),
                                    f"not taken from the prefix\n{libraries.stdout}")

    def test_install_deps(self):
        """The installer reads the one list (comments, blank lines), finds what is missing and names the one
        apt-get line to run; --check never installs."""
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "tools", "setup"))
            shutil.copy(os.path.join(SOURCE, "tools", "setup", "install-deps"), os.path.join(root, "tools", "setup"))
            packages = os.path.join(root, "tools", "debian-packages.txt")
            with open(packages, "w") as file:
                file.write("# a comment\ncmake   # present on every machine that builds this\n\n"
                           "qmr-no-such-package-a qmr-no-such-package-b\n")
            script = os.path.join(root, "tools", "setup", "install-deps")
            result = run(["bash", script, "--check"], root)
            self.assertEqual(result.returncode, 1, "missing packages: not exit 1\n" + shown(result))
            self.assertRegex(result.stderr, re.compile(r"^apt-get install qmr-no-such-package-a qmr-no-such-package-b$",
                                                       re.M), "not the one apt-get line\n" + shown(result))
            with open(packages, "w") as file:
                file.write("cmake\n")
            result = run(["bash", script, "--check"], root)
            self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""),
                             "nothing missing: not a quiet exit 0\n" + shown(result))
            result = run(["bash", script, "--check", "--npm", root], root)
            self.assertEqual(result.returncode, 1, "--npm without a lock file\n" + shown(result))
            self.assertIn("has no package-lock.json", result.stderr, "--npm without a lock file\n" + shown(result))


if __name__ == "__main__":
    unittest.main()
