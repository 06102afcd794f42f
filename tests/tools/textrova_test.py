#!/usr/bin/env python3
"""The host program: it indexes a folder, answers a request over it and
says by its exit status whether anything was found (0), nothing was (1)
or something failed (2, with the engine's message)."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HOST = os.environ.get("TEXTROVA_HOST", "")
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "sample")
ORACLE = os.path.join(os.path.dirname(HERE), "search", "oracle.py")

LINE = re.compile(r"^\s*(\d+)\s+(\d+)\s+(\d+)\s+(\S.*)$")
TOTALS = re.compile(r"^(\d+) documents, (\d+) hits$")


class Host(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="textrova-host-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_host(self, *args):
        env = dict(os.environ, TMPDIR=self.tmp)
        return subprocess.run([HOST, *args], capture_output=True, text=True, env=env, timeout=300)

    def folder(self, name, files):
        """A folder of small files, {name: text or bytes}."""
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        for file, text in files.items():
            with open(os.path.join(path, file), "wb") as f:
                f.write(text.encode() if isinstance(text, str) else text)
        return os.path.realpath(path)

    def listing(self, result):
        rows, totals = [], None
        for line in result.stdout.splitlines():
            m = LINE.match(line)
            if m:
                rows.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4)))
                continue
            m = TOTALS.match(line)
            if m:
                totals = (int(m.group(1)), int(m.group(2)))
        return rows, totals

    def test_sample_listing_is_ranked_best_first(self):
        result = self.run_host("license")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows, totals = self.listing(result)
        self.assertTrue(rows)
        self.assertEqual([r[0] for r in rows], list(range(1, len(rows) + 1)))
        scores = [r[1] for r in rows]
        self.assertEqual(scores, sorted(scores, reverse=True))
        self.assertEqual(totals[0], len(rows))
        self.assertEqual(totals[1], sum(r[2] for r in rows))
        for r in rows:
            self.assertTrue(r[3].startswith(SAMPLE + "/"), r[3])

    def test_a_second_run_updates_the_same_index(self):
        first = self.run_host("software AND license")
        second = self.run_host("software AND license")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(self.listing(first), self.listing(second))

    def test_nothing_found_exits_1(self):
        result = self.run_host("zzqqxxnowhere")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(self.listing(result), ([], (0, 0)))

    def test_a_missing_folder_exits_2(self):
        result = self.run_host("--folder", os.path.join(self.tmp, "none"), "license")
        self.assertEqual(result.returncode, 2)
        self.assertIn("no folder", result.stderr)

    def test_a_bad_request_exits_2_with_its_message(self):
        result = self.run_host("license AND")
        self.assertEqual(result.returncode, 2)
        self.assertIn("Error(s) in search request", result.stderr)

    def test_a_damaged_index_exits_2(self):
        index = os.path.join(self.tmp, "ix")
        self.assertEqual(self.run_host("--index", index, "license").returncode, 0)
        info = os.path.join(index, "INDEX_I.IX")
        size = os.path.getsize(info)
        with open(info, "r+b") as f:
            f.truncate(size // 2)
        result = self.run_host("--index", index, "license")
        self.assertEqual(result.returncode, 2)
        self.assertIn("damaged", result.stderr)

    def test_documents_and_hits_are_those_the_oracle_finds(self):
        table = subprocess.run([sys.executable, ORACLE, "table", SAMPLE], capture_output=True,
                               text=True, check=True).stdout
        checked = 0
        for line in table.splitlines():
            fields = line.split("\t")
            where, with_hits, request = fields[0], fields[1] == "1", fields[2]
            if where not in ("both", "index"):
                continue
            expected = {}
            for item in fields[3:]:
                path, hits = item.rsplit(":", 1)
                expected[path] = int(hits)
            with self.subTest(request=request):
                result = self.run_host("--max", "100", request)
                self.assertEqual(result.returncode, 0 if expected else 1, result.stderr)
                rows, totals = self.listing(result)
                found = {r[3]: r[2] for r in rows}
                if with_hits:
                    self.assertEqual(found, expected)
                else:
                    self.assertEqual(set(found), set(expected))
                checked += 1
        self.assertGreater(checked, 10)

    def test_usage_errors_exit_2_and_name_the_fault(self):
        cases = (([], "no request"), (["--max", "0", "x"], "--max"), (["--bogus", "x"], "--bogus"),
                 (["-q", "x"], "-q"), (["--json=yes", "x"], "--json"), (["--max"], "--max"),
                 (["--binary-files=some", "x"], "--binary-files"))
        for args, named in cases:
            with self.subTest(args=args):
                result = self.run_host(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(named, result.stderr)
                self.assertIn("--help", result.stderr)
                self.assertEqual(result.stdout, "")

    def test_help_goes_to_stdout_and_exits_0(self):
        for flag in ("--help", "-h"):
            with self.subTest(flag=flag):
                result = self.run_host(flag)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("usage: textrova"))
                for option in ("--folder", "--index", "--max", "--no-update", "--binary-files",
                               "--json", "--verbose", "--version"):
                    self.assertIn(option, result.stdout)
                self.assertEqual(result.stderr, "")

    def test_version_names_the_engine(self):
        result = self.run_host("--version")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"^textrova \(engine 5\.0, build 5010\)$")

    def test_bare_words_are_joined_into_one_request(self):
        joined = self.run_host("general", "public", "license")
        quoted = self.run_host("general public license")
        self.assertEqual(joined.returncode, 0, joined.stderr)
        self.assertEqual(self.listing(joined), self.listing(quoted))
        # Side by side, the words are a phrase: fewer documents than any of
        # them alone.
        self.assertLess(self.listing(joined)[1][0], self.listing(self.run_host("public"))[1][0])
        # Options may come after the words, and "--" lets a word begin with '-'.
        late = self.run_host("general", "public", "--max", "1", "license")
        self.assertEqual(len(self.listing(late)[0]), 1)
        self.assertEqual(self.run_host("--", "-x").returncode, 1)

    def test_json_is_one_object_with_every_result(self):
        plain = self.run_host("--max", "100", "license")
        result = self.run_host("--json", "--max", "100", "license")
        self.assertEqual(result.returncode, 0, result.stderr)
        data = json.loads(result.stdout)
        rows, totals = self.listing(plain)
        self.assertEqual([(r["rank"], r["score"], r["hits"], r["name"]) for r in data["results"]], rows)
        self.assertEqual((data["documents"], data["hits"]), totals)
        for r in data["results"]:
            self.assertEqual(r["size"], os.path.getsize(r["name"]))
            self.assertRegex(r["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        for key in ("binarySkipped", "unreadable", "indexed"):
            self.assertIn(key, data)
        none = json.loads(self.run_host("--json", "zzqqxxnowhere").stdout)
        self.assertEqual((none["results"], none["documents"]), ([], 0))

    def test_index_refuses_a_file_and_another_folders_index(self):
        a, b = self.folder("a", {"one.txt": "apple"}), self.folder("b", {"two.txt": "pear"})
        plain = os.path.join(self.tmp, "file")
        with open(plain, "w") as f:
            f.write("x")
        result = self.run_host("--index", plain, "--folder", a, "apple")
        self.assertEqual(result.returncode, 2)
        self.assertIn("file", result.stderr)
        index = os.path.join(self.tmp, "ix")
        self.assertEqual(self.run_host("--index", index, "--folder", a, "apple").returncode, 0)
        for extra in ([], ["--no-update"]):
            with self.subTest(extra=extra):
                result = self.run_host("--index", index, "--folder", b, *extra, "pear")
                self.assertEqual(result.returncode, 2)
                self.assertIn("belongs to the folder " + a, result.stderr)
        self.assertEqual(self.run_host("--index", index, "--folder", a, "pear").returncode, 1)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        HOST = sys.argv.pop(1)
    if not HOST:
        sys.exit("usage: textrova_test.py HOST")
    unittest.main()
