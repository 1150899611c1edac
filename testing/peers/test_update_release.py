"""Tests of the launcher's release builder (run: python3 -m unittest test_update_release): the
release verifies with openssl, each archive holds its file alone, and every hostile fixture is
hostile in the way its name says, so the launcher's tests meet the defence they mean to."""

import hashlib
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILDER = os.path.join(HERE, "update_release.py")


def run(*args, stdin=None):
    return subprocess.run([sys.executable, BUILDER, *args], input=stdin, check=True,
                          capture_output=True, text=True).stdout


class ReleaseBuilder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.public = run("keygen", os.path.join(self.root, "key")).strip()

    def tearDown(self):
        self.dir.cleanup()

    def build(self, hostile=None, name="release"):
        desc = {"header": ["2", "0", "0"], "serial": 2,
                "files": [{"folder": "/", "name": "Quorvex Zentiq", "text": "program",
                           "mode": 0o755},
                          {"folder": "/Data/", "name": "Menu.dat", "text": "menu"}]}
        if hostile:
            desc["hostile"] = {"name": "Menu.dat", "kind": hostile}
        out = os.path.join(self.root, name)
        run("build", "--key", os.path.join(self.root, "key", "release.key"), "--out", out,
            stdin=json.dumps(desc))
        return os.path.join(out, "files")

    def verify(self, files):
        manifest = os.path.join(files, "Data", "Version.manifest")
        exported = subprocess.run(["openssl", "pkey", "-in",
                              os.path.join(self.root, "key", "release.key"), "-pubout", "-out",
                              os.path.join(self.root, "pub.pem")], check=True)
        self.assertEqual(exported.returncode, 0)
        result = subprocess.run(["openssl", "pkeyutl", "-verify", "-rawin", "-pubin", "-inkey",
                                 os.path.join(self.root, "pub.pem"), "-in", manifest,
                                 "-sigfile", manifest + ".sig"], capture_output=True)
        return result.returncode == 0

    def test_a_sound_release_verifies_and_each_archive_holds_its_file(self):
        files = self.build()
        self.assertEqual(len(self.public), 64)
        self.assertTrue(self.verify(files))
        with zipfile.ZipFile(os.path.join(files, "Quorvex Zentiq.zip")) as z:
            [info] = z.infolist()
            self.assertEqual(info.filename, "Quorvex Zentiq")
            self.assertEqual(stat.S_IMODE(info.external_attr >> 16), 0o755)
            self.assertEqual(z.read(info), b"program")
        lines = open(os.path.join(files, "Data", "Version.manifest"), encoding="utf-8").read()
        self.assertIn("FILE\t/Data/\tMenu.dat\t4\t" + hashlib.sha256(b"menu").hexdigest(), lines)

    def test_files_whose_archives_would_be_one_file_are_refused(self):
        # The add-in process "RSSZentiq" and its Calc extension "RSSZentiq.oxt" once both
        # became "RSSZentiq.zip": the release held one archive for two files.
        cases = [
            ([("/", "RSSZentiq"), ("/", "RSSZentiq.oxt")], "RSSZentiq.zip"),
            ([("/Data/", "Menu.dat"), ("/Data/", "Menu.zip")], "Menu.zip"),
            ([("/Data/", "Version.ini")], "Version.zip"),
            ([("/", "a.txt"), ("/", "a.txt")], "listed twice"),
        ]
        for index, (files, named) in enumerate(cases):
            with self.subTest(files=files):
                desc = {"files": [{"folder": f, "name": n, "text": n} for f, n in files]}
                out = os.path.join(self.root, f"refused{index}")
                result = subprocess.run(
                    [sys.executable, BUILDER, "build", "--key",
                     os.path.join(self.root, "key", "release.key"), "--out", out],
                    input=json.dumps(desc), capture_output=True, text=True)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(named, result.stderr)
                self.assertFalse(os.path.exists(out), "nothing of the release is written")
        # The same names in different folders are no collision.
        desc = {"files": [{"folder": "/", "name": "RSSZentiq", "text": "process"},
                          {"folder": "/RSS/", "name": "RSSZentiq.oxt", "text": "extension"}]}
        run("build", "--key", os.path.join(self.root, "key", "release.key"), "--out",
            os.path.join(self.root, "apart"), stdin=json.dumps(desc))
        for archive in ("RSSZentiq.zip", "RSS/RSSZentiq.zip"):
            self.assertTrue(os.path.isfile(os.path.join(self.root, "apart", "files", archive)))

    def test_hostile_fixtures_are_hostile(self):
        def only(files):
            with zipfile.ZipFile(os.path.join(files, "Data", "Menu.zip")) as z:
                return z.infolist()
        self.assertTrue(only(self.build("zipslip", "a"))[0].filename.startswith("../"))
        link = only(self.build("link", "b"))[0]
        self.assertTrue(stat.S_ISLNK(link.external_attr >> 16))
        self.assertEqual(len(only(self.build("two", "c"))), 2)
        self.assertGreater(only(self.build("bomb", "d"))[0].file_size, 1000)
        self.assertFalse(self.verify(self.build("badsig", "e")))
        files = self.build("badhash", "f")
        self.assertTrue(self.verify(files))
        digest = hashlib.sha256(open(os.path.join(files, "Data", "Menu.zip"), "rb").read())
        self.assertNotIn(digest.hexdigest(),
                         open(os.path.join(files, "Data", "Version.manifest")).read())


if __name__ == "__main__":
    unittest.main()
