#!/usr/bin/env python3
"""The README stays true: its C example compiles against the public header
and runs, its install and link lines work, the host program's examples
answer, and the packages it names are those CI installs.

Usage: readme_test.py BUILD_DIR HOST [C_FLAGS]
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
README = os.path.join(SOURCE, "README.md")
BUILD = ""
HOST = ""
C_FLAGS = ""


def section(title):
    """The text of the README's "## title" section."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n## " + title + "\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def blocks(text, language):
    return re.findall(r"```" + language + r"\n(.*?)```", text, re.S)


def sh_lines(text):
    """The commands of the sh blocks, comments cut."""
    lines = []
    for block in blocks(text, "sh"):
        for line in block.splitlines():
            line = re.sub(r"\s+#.*$", "", line).strip()
            if line:
                lines.append(line)
    return lines


class Readme(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="textrova-readme-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def shell(self, command, **env):
        return subprocess.run(["bash", "-c", command], cwd=self.tmp, capture_output=True, text=True,
                              timeout=300, env=dict(os.environ, TMPDIR=self.tmp, **env))

    def write_example(self):
        (example,) = blocks(section("Using the library from C"), "c")
        self.assertLessEqual(len(example.splitlines()), 40)
        with open(os.path.join(self.tmp, "hello.c"), "w") as f:
            f.write(example)

    def check_hello(self, result):
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertRegex(lines[-1], r"^([1-9]\d*) documents$")
        self.assertTrue(0 < len(lines) - 1 <= 10)
        self.assertTrue(all(re.match(r"^\s*\d+  /usr/share/common-licenses/", l) for l in lines[:-1]), lines)

    def test_the_c_example_compiles_and_runs(self):
        self.write_example()
        library = os.path.dirname(os.path.realpath(os.path.join(BUILD, "libtrvdll.so")))
        compiled = self.shell("cc -std=c99 -Wall -Wextra -pedantic -Werror %s hello.c -I%s -L%s -ltrvdll "
                              "-Wl,-rpath,%s -o hello" % (C_FLAGS, shlex.quote(os.path.join(SOURCE, "include")),
                                                          shlex.quote(library), shlex.quote(library)))
        self.assertEqual(compiled.returncode, 0, compiled.stderr)
        self.check_hello(self.shell("./hello /usr/share/common-licenses ix 'free software'"))
        # A request of no word the folder holds: exit 1.
        self.assertEqual(self.shell("./hello /usr/share/common-licenses ix2 zzqqxxnowhere").returncode, 1)

    def test_the_install_and_link_lines_work(self):
        if shutil.which("pkg-config") is None:
            self.skipTest("pkg-config (package pkgconf) is not installed")
        self.write_example()
        install, link, run = sh_lines(section("Installing and linking"))
        prefix = os.path.join(self.tmp, "prefix")
        # The same commands, into a prefix of the test's own.
        self.assertEqual(install, "sudo cmake --install build/release --prefix /usr/local && sudo ldconfig")
        result = self.shell("cmake --install %s --prefix %s" % (shlex.quote(BUILD), shlex.quote(prefix)))
        self.assertEqual(result.returncode, 0, result.stderr)
        env = {"PKG_CONFIG_PATH": os.path.join(prefix, "lib", "pkgconfig"),
               "LD_LIBRARY_PATH": os.path.join(prefix, "lib")}
        result = self.shell(link.replace("cc ", "cc %s " % C_FLAGS, 1), **env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("/tmp/hello-index", run)
        self.check_hello(self.shell(run.replace("/tmp/hello-index", os.path.join(self.tmp, "ix")), **env))
        # The installed host program finds the library beside it.
        result = subprocess.run([os.path.join(prefix, "bin", "textrova"), "--version"], capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_host_examples_answer(self):
        with open(README, encoding="utf-8") as f:
            lines = sh_lines(f.read())
        examples = [l for l in lines if re.match(r"^(build/release/)?textrova ", l)]
        self.assertGreaterEqual(len(examples), 3)
        for example in examples:
            with self.subTest(example=example):
                command = shlex.quote(HOST) + example[example.index(" "):]
                result = self.shell(command)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_tool_examples_run(self):
        tools = section("Tools and workflows")
        self.assertIn("build/default/importdump tests/data/import/text-cp1252-crlf.txt", tools)
        result = subprocess.run([os.path.join(BUILD, "importdump"),
                                 os.path.join(SOURCE, "tests/data/import/text-cp1252-crlf.txt")],
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"importer:", result.stdout)
        if not os.path.isdir("/usr/share/wordnet"):
            self.skipTest("Debian's wordnet-base is not installed")
        self.assertIn("build/default/wordnet --build FOLDER", tools)
        folder = os.path.join(self.tmp, "wn")
        os.mkdir(folder)
        for kind in ("data", "index"):
            for part in ("noun", "verb", "adj", "adv"):
                name = "%s.%s" % (kind, part)
                os.symlink(os.path.join("/usr/share/wordnet", name), os.path.join(folder, name))
        result = subprocess.run([os.path.join(BUILD, "wordnet"), "--build", folder], capture_output=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertGreater(os.path.getsize(os.path.join(folder, "txwdnet.ix")), 0)
        self.assertRegex(tools, r"build/default/wordnet +# asks for the folder, then for words")
        result = subprocess.run([os.path.join(BUILD, "wordnet")], input="%s\ndog\n\n" % folder,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Hypernym noun {canine canid }", result.stdout)

    def test_the_script_example_runs(self):
        scripts = section("Scripts")
        example = [b for b in blocks(scripts, "") if b.startswith("TEXTROVA SCRIPT")]
        self.assertEqual(len(example), 1)
        script = os.path.join(self.tmp, "example.scr")
        with open(script, "w", encoding="utf-8") as f:
            f.write(example[0])
        # The script names the sample folder from the folder it runs in.
        result = subprocess.run([HOST, "--script", script], cwd=SOURCE, capture_output=True, text=True,
                                timeout=300, env=dict(os.environ, TMPDIR=self.tmp))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Index is OK", result.stdout)

    def test_the_console_example_answers(self):
        tools = section("Tools and workflows")
        match = re.search(r"`(printf .*? \| build/default/trvconsole --inspect DIR)`", tools)
        self.assertIsNotNone(match)
        index = os.path.join(self.tmp, "ix")
        made = self.shell(shlex.quote(HOST) + " --index " + shlex.quote(index) + " license")
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        command = match.group(1).replace("build/default/trvconsole", shlex.quote(os.path.join(BUILD, "trvconsole")))
        result = self.shell(command.replace("DIR", shlex.quote(index)))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("LICENSE", result.stdout.upper())

    def test_the_packages_named_are_those_ci_installs(self):
        commands = section("Commands")
        named = set()
        for row in re.findall(r"^\| `([^`]+)` \|", commands, re.M):
            if row != "libbenchmark-dev":  # the bench preset, which CI does not build
                named.update(row.split())
        with open(os.path.join(SOURCE, ".ci", "run"), encoding="utf-8") as f:
            ci = re.search(r"packages=\((.*?)\)", f.read(), re.S).group(1).split()
        self.assertEqual(sorted(named), sorted(ci))
        (apt,) = [l for l in sh_lines(commands) if l.startswith("sudo apt-get install ")]
        self.assertLessEqual(set(apt.split()[3:]), named)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BUILD, HOST = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    C_FLAGS = sys.argv[3] if len(sys.argv) > 3 else ""
    del sys.argv[1:]
    unittest.main()
