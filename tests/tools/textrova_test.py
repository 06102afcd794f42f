#!/usr/bin/env python3
"""The host program: it indexes a folder, answers a request over it and
says by its exit status whether anything was found (0), nothing was (1),
something failed (2, with the engine's message) or Ctrl-C stopped it (130).

Usage: textrova_test.py HOST [Host|Runs]"""

import fcntl
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HOST = os.environ.get("TEXTROVA_HOST", "")
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "sample")
ORACLE = os.path.join(os.path.dirname(HERE), "search", "oracle.py")
IMPORT_DATA = os.path.join(os.path.dirname(HERE), "data", "import")

LINE = re.compile(r"^\s*(\d+)\s+(\d+)\s+(\d+)\s+(\S.*)$")
TOTALS = re.compile(r"^(\d+) documents, (\d+) hits$")


class HostCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="textrova-host-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_host(self, *args, **env):
        env = dict(os.environ, TMPDIR=self.tmp, **env)
        return subprocess.run([HOST, *args], capture_output=True, text=True, env=env, timeout=300)

    def start_host(self, *args):
        env = dict(os.environ, TMPDIR=self.tmp)
        return subprocess.Popen([HOST, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=env)

    def many_files(self, name, count):
        """A folder of `count` text files, each with one word of its own."""
        files = {}
        for i in range(count):
            files["f%05d.txt" % i] = "common uniq%dword " % i + " ".join("w%dx%d" % (i, j) for j in range(100))
        return self.folder(name, files)

    def assert_each_file_once(self, folder, index, count):
        result = self.run_host("--json", "--no-update", "--max", "32000", "--folder", folder, "--index", index,
                               "common")
        self.assertEqual(result.returncode, 0, result.stderr)
        data = json.loads(result.stdout)
        self.assertEqual(data["documents"], count)
        names = sorted(r["name"] for r in data["results"])
        self.assertEqual(names, sorted(os.path.join(folder, "f%05d.txt" % i) for i in range(count)))
        self.assertEqual({r["hits"] for r in data["results"]}, {1})
        for i in (0, count // 2, count - 1):
            found = self.run_host("--json", "--no-update", "--folder", folder, "--index", index,
                                  "uniq%dword" % i)
            self.assertEqual([r["name"] for r in json.loads(found.stdout)["results"]],
                             [os.path.join(folder, "f%05d.txt" % i)])

    @staticmethod
    def wait_for(predicate, process):
        while not predicate() and process.poll() is None:
            time.sleep(0.002)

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


class Host(HostCase):
    """What one run answers and prints."""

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

    def test_a_request_past_8192_bytes_exits_2_with_message_135(self):
        result = self.run_host(("word " * 1800)[:9000])
        self.assertEqual(result.returncode, 2, result.stdout)
        self.assertIn("Search request is too long.", result.stderr)
        self.assertEqual(self.listing(result), ([], None))

    def test_a_damaged_index_exits_2(self):
        index = os.path.join(self.tmp, "ix")
        self.assertEqual(self.run_host("--index", index, "license").returncode, 0)
        info = os.path.join(index, "INDEX_I.IX")
        size = os.path.getsize(info)
        with open(info, "r+b") as f:
            f.truncate(size // 2)
        result = self.run_host("--index", index, "license")
        self.assertEqual(result.returncode, 2)
        self.assertIn("Unable to access index", result.stderr)
        self.assertIn("could not be updated", result.stderr)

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

    def test_html_writes_each_listed_document_with_its_hits_marked(self):
        pages = os.path.join(self.tmp, "pages")
        result = self.run_host("--html", pages, "license AND software")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = [line.split() for line in result.stdout.splitlines() if LINE.match(line)]
        self.assertGreater(len(rows), 2)
        xmllint = shutil.which("xmllint")
        for rank, hits, page in ((int(r[0]), int(r[2]), r[-1]) for r in rows):
            self.assertEqual(page, os.path.join(pages, "%d.html" % rank))
            with open(page, encoding="latin-1") as f:
                html = f.read()
            self.assertTrue(html.startswith("<html><head><title>"), html[:80])
            # The licence texts have no bold of their own: each stored hit
            # is one bold word.
            self.assertEqual(html.count("<B>"), min(hits, 128))
            self.assertEqual(html.count("<B>"), html.count("</B>"))
            if xmllint:
                check = subprocess.run([xmllint, "--html", "--noout", page], capture_output=True, text=True)
                self.assertEqual((check.returncode, check.stderr), (0, ""))
        data = json.loads(self.run_host("--json", "--html", pages, "license AND software").stdout)
        self.assertEqual([r["html"] for r in data["results"]],
                         [os.path.join(pages, "%d.html" % (i + 1)) for i in range(len(rows))])

    def test_report_holds_every_document_found_with_its_passages(self):
        report = os.path.join(self.tmp, "found.srs")
        result = self.run_host("--max", "2", "--report", report, "license AND software")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("report: " + report, result.stdout.splitlines())
        rows, totals = self.listing(result)
        with open(report, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xffQMZ-VLRD\x00SearchReport5\x00"))
        self.assertIn(b'Search Request:   "license AND software"\nRetrieved %d documents.' % totals[0], data)
        # Every document found, the listed ones among them, under a heading
        # with its hit count.
        self.assertEqual(len(rows), 2)
        for _, _, hits, name in rows:
            self.assertIn(b"\x02" + name.encode() + b" (%d)\x02" % hits, data)
        self.assertEqual(data.count(b"\x02" + b"=" * 60 + b"\x02"), 2 * totals[0])
        self.assertIn(b"\n* ", data)
        # A path a script line cannot carry as one word is refused.
        refused = self.run_host("--report", os.path.join(self.tmp, "a b.srs"), "license")
        self.assertEqual(refused.returncode, 2)
        self.assertIn("--report", refused.stderr)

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
        # Named alone, with --no-update, the index is searched whoever's it is.
        result = self.run_host("--index", index, "--no-update", "apple")
        self.assertEqual(result.returncode, 0, result.stderr)



class Runs(HostCase):
    """Runs stopped, killed, side by side, and the index between runs."""

    def test_ctrl_c_stops_indexing_with_the_index_consistent(self):
        folder, index = self.many_files("many", 3000), os.path.join(self.tmp, "ix")
        host = self.start_host("--folder", folder, "--index", index, "common")
        self.wait_for(lambda: os.path.exists(os.path.join(index, "INDEX_I.IX")), host)
        host.send_signal(signal.SIGINT)
        out, err = host.communicate(timeout=60)
        self.assertEqual(host.returncode, 130, err)
        self.assertIn("indexing stopped", err)
        self.assertEqual(out, "")
        # The stop saved what was done: the index reads at once, and the
        # next run adds the rest.
        self.assertIn(self.run_host("--no-update", "--folder", folder, "--index", index, "common").returncode,
                      (0, 1))
        result = self.run_host("--folder", folder, "--index", index, "common")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assert_each_file_once(folder, index, 3000)
        self.assertEqual([n for n in os.listdir(os.path.join(self.tmp, "textrova-%d" % os.getuid()))
                          if n.startswith("run-")], [])

    def test_a_killed_update_is_undone_by_the_next_run(self):
        folder, index = self.many_files("many", 3000), os.path.join(self.tmp, "ix")
        undo = os.path.join(index, "INDEX_X.IX")
        host = self.start_host("--folder", folder, "--index", index, "common")
        self.wait_for(lambda: os.path.exists(undo) and os.path.getsize(undo) > 0, host)
        host.kill()
        host.communicate(timeout=60)
        self.assertEqual(host.returncode, -signal.SIGKILL, "the run ended before it could be killed")
        work = os.path.join(self.tmp, "textrova-%d" % os.getuid())
        (left,) = [n for n in os.listdir(work) if n.startswith("run-")]
        # A private folder is taken for a killed run's a minute after its
        # last change.
        os.utime(os.path.join(work, left), (time.time() - 120, time.time() - 120))
        result = self.run_host("--folder", folder, "--index", index, "common")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("had been interrupted; it was undone", result.stderr)
        self.assert_each_file_once(folder, index, 3000)
        # The killed run's private folder went with the next run.
        self.assertEqual([n for n in os.listdir(work) if n.startswith("run-")], [])

    def test_two_runs_at_once(self):
        a, b = self.many_files("a", 1000), self.many_files("b", 1000)
        with self.subTest("two folders"):
            hosts = [self.start_host("--folder", f, "--max", "1", "common") for f in (a, b)]
            for host in hosts:
                out, err = host.communicate(timeout=120)
                self.assertEqual(host.returncode, 0, err)
                self.assertTrue(out.endswith("1000 documents, 1000 hits\n"), out)
        with self.subTest("one index"):
            index = os.path.join(self.tmp, "one")
            hosts = [self.start_host("--folder", a, "--index", index, "--max", "1", "common") for _ in range(2)]
            for host in hosts:
                out, err = host.communicate(timeout=120)
                self.assertEqual(host.returncode, 0, err)
                self.assertTrue(out.endswith("1000 documents, 1000 hits\n"), out)
            self.assert_each_file_once(a, index, 1000)
        with self.subTest("one index, held by another run"):
            # What a run holds while it updates: the lock of the index folder.
            held = os.open(index, os.O_RDONLY)
            fcntl.flock(held, fcntl.LOCK_EX)
            host = self.start_host("--folder", a, "--index", index, "common")
            try:
                line = host.stderr.readline()
                self.assertIn("another textrova run is updating the index in " + index + "; waiting", line)
                self.assertIsNone(host.poll())
            finally:
                os.close(held)
            out, err = host.communicate(timeout=120)
            self.assertEqual(host.returncode, 0, err)

    def test_no_update_answers_from_the_index_as_it_stands(self):
        folder = self.folder("f", {"old.txt": "apple pear", "gone.txt": "apple plum"})
        self.assertEqual(self.run_host("--no-update", "--folder", folder, "apple").returncode, 2)
        self.assertEqual(self.run_host("--folder", folder, "apple").returncode, 0)
        with open(os.path.join(folder, "new.txt"), "w") as f:
            f.write("apple quince")
        os.remove(os.path.join(folder, "gone.txt"))
        names = lambda result: sorted(os.path.basename(r[3]) for r in self.listing(result)[0])
        stale = self.run_host("--no-update", "--folder", folder, "apple")
        self.assertEqual(names(stale), ["gone.txt", "old.txt"])
        self.assertEqual(self.run_host("--no-update", "--folder", folder, "quince").returncode, 1)
        fresh = self.run_host("--folder", folder, "apple")
        self.assertEqual(names(fresh), ["new.txt", "old.txt"])
        self.assertEqual(names(self.run_host("--no-update", "--folder", folder, "apple")), ["new.txt", "old.txt"])

    def test_binary_files_are_skipped_unless_asked_for(self):
        folder = self.folder("bin", {"notes.txt": "coreutils notes"})
        shutil.copy(shutil.which("ls"), os.path.join(folder, "ls"))
        skipped = self.run_host("--json", "--verbose", "--folder", folder, "coreutils")
        data = json.loads(skipped.stdout)
        self.assertEqual([os.path.basename(r["name"]) for r in data["results"]], ["notes.txt"])
        self.assertEqual(data["binarySkipped"], 1)
        self.assertIn("binary, left out: " + os.path.join(folder, "ls"), skipped.stderr)
        plain = self.run_host("--folder", folder, "--no-update", "coreutils")
        self.assertNotIn("left out", plain.stdout)
        for mode in ("filter", "text"):
            with self.subTest(mode=mode):
                index = os.path.join(self.tmp, "ix-" + mode)
                read = self.run_host("--json", "--binary-files=" + mode, "--index", index, "--folder", folder,
                                     "coreutils")
                data = json.loads(read.stdout)
                self.assertEqual(sorted(os.path.basename(r["name"]) for r in data["results"]),
                                 ["ls", "notes.txt"])
                self.assertEqual(data["binarySkipped"], 0)

    def test_a_request_in_utf8_finds_windows_1252_documents(self):
        folder = self.folder("accents", {"plain.txt": "no accents here"})
        shutil.copy(os.path.join(IMPORT_DATA, "abiword-features.rtf"), os.path.join(folder, "café.rtf"))
        shutil.copy(os.path.join(IMPORT_DATA, "handmade-html4.html"), folder)
        shutil.copy(os.path.join(IMPORT_DATA, "word97-features.doc"), folder)
        # LibreOffice's page, as a Windows-1252 file.
        with open(os.path.join(IMPORT_DATA, "lo-export.html"), encoding="utf-8") as f:
            page = f.read().replace("charset=utf-8", "charset=windows-1252")
        with open(os.path.join(folder, "lo-1252.html"), "wb") as f:
            f.write(page.encode("cp1252"))
        expected = ["café.rtf", "handmade-html4.html", "lo-1252.html", "word97-features.doc"]
        for locale in ("C.UTF-8", "C"):
            with self.subTest(locale=locale):
                result = self.run_host("--folder", folder, "café", LC_ALL=locale)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(sorted(os.path.basename(r[3]) for r in self.listing(result)[0]), expected)
                data = json.loads(self.run_host("--json", "--folder", folder, "café", LC_ALL=locale).stdout)
                self.assertEqual(data["request"], "café")
                self.assertIn(os.path.join(folder, "café.rtf"), [r["name"] for r in data["results"]])
        result = self.run_host("--folder", folder, "日本", LC_ALL="C.UTF-8")
        self.assertEqual(result.returncode, 2)
        self.assertIn("Windows-1252", result.stderr)

    def test_an_unreadable_file_is_counted_and_named(self):
        folder = self.folder("locked", {"open.txt": "hello open", "locked.txt": "hello locked"})
        os.chmod(os.path.join(folder, "locked.txt"), 0)
        command = [HOST, "--json", "--verbose", "--folder", folder, "hello"]
        tmp = self.tmp
        if os.geteuid() == 0:
            # Root reads every file: the run goes to an unprivileged user.
            if shutil.which("setpriv") is None:
                self.skipTest("run as root, and setpriv (util-linux) is missing")
            tmp = os.path.join(self.tmp, "nobody")
            os.mkdir(tmp)
            os.chmod(tmp, 0o777)
            os.chmod(self.tmp, 0o755)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
        result = subprocess.run(command, capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, TMPDIR=tmp))
        self.assertEqual(result.returncode, 0, result.stderr)
        data = json.loads(result.stdout)
        self.assertEqual([os.path.basename(r["name"]) for r in data["results"]], ["open.txt"])
        self.assertEqual(data["unreadable"], 1)
        self.assertIn("could not be read: " + os.path.join(folder, "locked.txt"), result.stderr)


# The README's example script, run from a folder that holds sample/.
EXAMPLE_SCRIPT = """TEXTROVA SCRIPT
* an index of the licence texts in sample/, made in licences.ix
SET INDEXNAME licences
SET INDEXPATH licences.ix
SET DOCPATH %PWD%/sample
CREATE
ADD
SET INDEXES licences
SET REQUEST license AND software
SEARCH COUNT
LIST WORDS COUNT MATCH software
VERIFY
"""


class Script(unittest.TestCase):
    """textrova --script: the script's output lines on stdout, the whole
    run in its log; 0 when every line ran, 1 when one failed, 2 when the
    script could not be run."""

    def setUp(self):
        self.tmp = os.path.realpath(tempfile.mkdtemp(prefix="textrova-script-"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_script(self, name, text=None, *extra):
        path = os.path.join(self.tmp, name)
        if text is not None:
            with open(path, "w") as f:
                f.write(text)
        env = dict(os.environ, TMPDIR=self.tmp, PWD=self.tmp)
        return subprocess.run([HOST, "--script", name, *extra], capture_output=True, text=True, env=env,
                              cwd=self.tmp, timeout=300)

    def test_the_readme_example_runs_and_exits_0(self):
        shutil.copytree(SAMPLE, os.path.join(self.tmp, "sample"))
        result = self.run_script("example.scr", EXAMPLE_SCRIPT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[1], "Executing script file %s/example.scr  " % self.tmp)
        self.assertIn(">> CREATE ", lines)
        self.assertIn("Creating index:    licences", lines)
        self.assertIn("                   %s/licences.ix" % self.tmp, lines)
        self.assertIn("]]]  Test PASSED: VERIFY ", lines)
        self.assertTrue(lines[-1].startswith("Execution ended at: "))
        # The six documents that hold both words, stemmed or not: of the eight
        # BSD has no "license" and CC0-1.0 no "software".
        words = {}
        for line in subprocess.run([sys.executable, ORACLE, "words", os.path.join(self.tmp, "sample")],
                                   capture_output=True, text=True, check=True).stdout.splitlines():
            word, docs, cites = line.split("\t")
            words[word] = (int(docs), int(cites))
        retrieved = [l for l in lines if l.startswith("Retrieved: ")]
        self.assertEqual(len(retrieved), 1)
        self.assertTrue(retrieved[0].endswith(" in 6 files"), retrieved[0])
        # The word listing went to the log beside the script, with the
        # oracle's count of the word's positions.
        with open(os.path.join(self.tmp, "example.log"), encoding="cp1252") as f:
            log = f.read().splitlines()
        self.assertIn("software %d" % words["software"][1], log)
        self.assertTrue(os.path.isfile(os.path.join(self.tmp, "licences.ix", "INDEX_I.IX")))

    def test_a_failing_line_exits_1(self):
        result = self.run_script("fails.scr", "textrova script\nSET ARCHIVE on\n* still run\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('*** Unrecognized option: "SET ARCHIVE on "', result.stdout.splitlines())
        self.assertIn(">> * still run ", result.stdout.splitlines())
        result = self.run_script("test.scr", "textrova script\nTEST NOTHING\n")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)

    def test_a_script_that_cannot_run_exits_2(self):
        result = self.run_script("missing.scr")
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn('File "%s/missing.scr" not found.' % self.tmp, result.stdout.splitlines())
        result = self.run_script("plain.scr", "Just a text.\n")
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn('File "%s/plain.scr" is not a script file.' % self.tmp, result.stdout.splitlines())
        result = self.run_script("plain.scr", None, "request words")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--script takes no request", result.stderr)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        HOST = sys.argv.pop(1)
    if not HOST:
        sys.exit("usage: textrova_test.py HOST")
    unittest.main()
