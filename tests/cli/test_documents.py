"""What the documents promise: the README's example commands run as written, and the test names the
documents give are tests that ctest lists."""
import glob
import os
import re
import unittest

from cli_support import BUILD, CTEST, QMR_HOST, SOURCE, run, shown

DOCUMENTS = ["README.md"] + ["docs/" + name for name in ("bench.md", "script.md", "toolkit.md", "resources.md",
                                                          "performance.md")]
FILE_SUFFIXES = (".apx", ".qmr", ".json", ".md", ".cpp", ".hpp", ".cmake", ".txt", ".grc", ".py", ".png", ".so",
                 ".deb", ".gz", ".in")


def readme_section(title):
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        text = file.read()
    section = text.split("\n## " + title + "\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```sh\n(.*?)```", section, re.S)


class Documents(unittest.TestCase):
    def test_readme_examples(self):
        """Every command of the README's "Working with the bench", run as written from the source folder."""
        lines = [line.split(" #", 1)[0].strip() for block in readme_section("Working with the bench")
                 for line in block.splitlines()]
        lines = [line for line in lines if line]
        self.assertGreaterEqual(len(lines), 4, f"the README shows only {lines}")
        for line in lines:
            with self.subTest(line=line):
                self.assertTrue(line.startswith("build/dev/bin/qmr-host"), "not a qmr-host command")
                # The build under test stands in for build/dev, the module the validator line names included.
                command = line.replace("build/dev/bin/", os.path.dirname(os.path.abspath(QMR_HOST)) + "/")
                result = run(["sh", "-c", command], SOURCE)
                self.assertEqual(result.returncode, 0, shown(result))
                for named in re.findall(r"examples/\S+", line):
                    self.assertTrue(glob.glob(os.path.join(SOURCE, named)), f"no {named}")

    def test_test_names_in_the_documents(self):
        """Test names in the documents are CTest's: every `ctest -R PATTERN` matches a test, and every name
        written as `Prefix.name` in backticks is one (or, ending in `.*`, begins some). Prefix is a test
        group's (addon, cli) or capitalised (Scenario); `options.scale` and the like are code."""
        listing = run([CTEST, "-N", "--test-dir", BUILD], SOURCE)
        names = re.findall(r"^\s*Test\s+#\d+: (\S+)", listing.stdout, re.M)
        prefixes = {re.split(r"[./]", name)[0] for name in names}
        self.assertGreater(len(names), 100, f"ctest -N lists {len(names)} tests\n{shown(listing)}")
        for document in DOCUMENTS:
            path = os.path.join(SOURCE, document)
            if not os.path.exists(path):
                continue
            with open(path, encoding="utf-8") as file:
                text = file.read()
            for pattern in re.findall(r"\bctest\b[^\n`]*?-R\s+'?([^'\s`]+)'?", text):
                with self.subTest(document=document, pattern=pattern):
                    self.assertTrue(any(re.search(pattern, name) for name in names),
                                    f"`ctest -R {pattern}` matches no test")
            for name in re.findall(r"`([A-Za-z][\w-]*\.[\w.*-]+)`", text):
                if name.endswith(FILE_SUFFIXES) or not (name[0].isupper() or name.split(".")[0] in prefixes):
                    continue
                with self.subTest(document=document, name=name):
                    known = (any(n.startswith(name[:-1]) for n in names) if name.endswith(".*")
                             else name in names)
                    self.assertTrue(known, f"`{name}` is no test name")


if __name__ == "__main__":
    unittest.main()
