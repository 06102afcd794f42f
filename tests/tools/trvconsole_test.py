#!/usr/bin/env python3
"""The debug console on a terminal's piped input: the index inspector
reached at once with --inspect over an index the host program made, and
through the menu's I and back."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CONSOLE = ""
HOST = ""
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "sample")
PROMPT = "Index Inspector\nEnter a word or dot command.  .? for help --> "


def count_word(word):
    """Occurrences and files of a word in the sample, counted apart from the
    engine: runs of letters and digits, case ignored."""
    hits, files = 0, 0
    for name in os.listdir(SAMPLE):
        with open(os.path.join(SAMPLE, name), "rb") as f:
            n = sum(1 for m in re.finditer(rb"[A-Za-z0-9]+", f.read()) if m.group().lower() == word)
        hits += n
        files += 1 if n else 0
    return hits, files


class Console(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="trvconsole-test-")
        cls.env = dict(os.environ, TMPDIR=cls.tmp)
        cls.index = os.path.join(cls.tmp, "ix")
        made = subprocess.run([HOST, "--index", cls.index, "license"], capture_output=True, text=True,
                              env=cls.env, timeout=300)
        assert made.returncode == 0, made.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_console(self, text, *args):
        return subprocess.run([CONSOLE, *args], input=text, capture_output=True, text=True, env=self.env,
                              timeout=120)

    def test_inspect_answers_info_and_a_word(self):
        result = self.run_console(".I\nlicense\n.V\n.Q\n", "--inspect", self.index)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = result.stdout
        self.assertIn(" Directory:  " + self.index, out)
        self.assertRegex(out, r"Total documents:\s+%d\n" % len(os.listdir(SAMPLE)))
        hits, files = count_word(b"license")
        self.assertRegex(out, r"--> license %d occurrances in %d files @[0-9a-f]+\n" % (hits, files))
        self.assertIn("$I 0165 Index is OK!", out)
        self.assertEqual(out.count(PROMPT), 4)

    def test_a_folder_without_an_index_fails(self):
        missing = os.path.join(self.tmp, "none")
        result = self.run_console(".I\n", "--inspect", missing)
        self.assertEqual(result.returncode, 1)
        self.assertIn('Unable to open index "%s"' % missing, result.stdout)

    def test_the_menu_reaches_the_inspector_and_comes_back(self):
        result = self.run_console("i\n.O %s\nlicense\n.q\nZ\nT\nx\n" % self.index)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = result.stdout
        self.assertIn("W  Dump words in file\n", out)
        self.assertIn("--> license ", out)
        after = out[out.index("--> license "):]
        self.assertIn("Enter choice: Invalid menu option\n", after)
        self.assertIn("Enter choice: Not supported\n", after)
        self.assertEqual(out.count("Enter choice: "), 4)

    def test_the_run_leaves_no_private_folder(self):
        result = self.run_console("x\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        work = os.path.join(self.tmp, "trvconsole-%d" % os.getuid())
        self.assertEqual(os.listdir(work), [])

    def test_bad_arguments_are_refused(self):
        result = self.run_console("", "--bogus")
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage", result.stderr)


if __name__ == "__main__":
    CONSOLE, HOST = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
