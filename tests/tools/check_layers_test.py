#!/usr/bin/env python3
"""The layer check fails on a tree in which a lower file includes a higher
header, naming that file and that include and nothing else."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(SOURCE, "tools", "check_layers.py")
FIXTURE = os.path.join(SOURCE, "tests", "data", "layers")


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_an_upward_include_fails_naming_file_and_include(self):
        result = run(FIXTURE)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(),
                         ['low/lower.cpp: includes "high/higher.h" (layer high above layer low)'])

    def test_a_tree_without_a_layout_table_fails(self):
        result = run(os.path.join(FIXTURE, "low"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("no Layout table", result.stdout)


if __name__ == "__main__":
    unittest.main()
