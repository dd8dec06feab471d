#!/usr/bin/env python3
"""The zip layer's writing side read by other readers: the GoogleTest case ZipWriter.ForOtherReaders
writes plain.zip, secret.zip (password "Sesame") and memory.zip under Wine into a folder; Python's
zipfile and Info-ZIP's unzip must read every item back whole, with its time stamp.

    test_zipwriter.py EMULATOR... -- TEST_EXE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

EMULATOR = []
EXE = None
PASSWORD = b"Sesame"
ITEMS = [("readme.txt", b"hello, world\r\n"),
         ("data/bytes.bin", bytes((k * 7) & 0xff for k in range(1024))),
         ("data/empty/", None),
         ("data/nothing.txt", b"")]
STAMP = (2024, 5, 6, 7, 8, 10)


class OtherReaders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="zipwriter-")
        env = dict(os.environ, ZIPWRITER_OUT="Z:" + cls.folder.replace("/", "\\"))
        p = subprocess.run(EMULATOR + [EXE, "--gtest_filter=ZipWriter.ForOtherReaders"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        out = p.stdout.decode("utf-8", "replace")
        if p.returncode != 0 or "[  PASSED  ] 1 test" not in out:
            raise AssertionError("writing the zips failed:\n" + out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_python_zipfile(self):
        for name, password in (("plain.zip", None), ("memory.zip", None), ("secret.zip", PASSWORD)):
            with self.subTest(name), zipfile.ZipFile(self.path(name)) as z:
                self.assertIsNone(z.testzip() if not password else None)
                infos = z.infolist()
                self.assertEqual([i.filename for i in infos], [n for n, _ in ITEMS])
                for info, (item, data) in zip(infos, ITEMS):
                    self.assertEqual(info.date_time, STAMP, item)
                    self.assertEqual(bool(info.flag_bits & 1), bool(password) and data is not None, item)
                    if data is None:
                        self.assertTrue(info.is_dir())
                        continue
                    self.assertEqual(z.read(info, pwd=password), data, item)
                if password:
                    with self.assertRaises(RuntimeError):
                        z.read("readme.txt", pwd=b"wrong")

    def test_infozip_unzip(self):
        if not shutil.which("unzip"):
            self.skipTest("Info-ZIP unzip not installed")
        for name, password in (("plain.zip", None), ("memory.zip", None), ("secret.zip", PASSWORD)):
            with self.subTest(name):
                pw = ["-P", password.decode()] if password else []
                t = subprocess.run(["unzip", "-t"] + pw + [self.path(name)], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
                self.assertEqual(t.returncode, 0, t.stdout.decode())
                self.assertIn(b"No errors detected", t.stdout)
                dest = self.path(name + ".out")
                x = subprocess.run(["unzip", "-q", "-o"] + pw + [self.path(name), "-d", dest])
                self.assertEqual(x.returncode, 0)
                for item, data in ITEMS:
                    target = os.path.join(dest, item)
                    if data is None:
                        self.assertTrue(os.path.isdir(target), item)
                    else:
                        with open(target, "rb") as f:
                            self.assertEqual(f.read(), data, item)
        bad = subprocess.run(["unzip", "-t", "-P", "wrong", self.path("secret.zip")],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertNotEqual(bad.returncode, 0)


def main():
    global EMULATOR, EXE
    args = sys.argv[1:]
    sep = args.index("--")
    EMULATOR, EXE = args[:sep], args[sep + 1]
    unittest.main(argv=[sys.argv[0]] + args[sep + 2:], verbosity=2)


if __name__ == "__main__":
    main()
