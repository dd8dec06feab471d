#!/usr/bin/env python3
"""End-to-end extraction under Wine: archives built by tools/mkvrz.py from zips made by Python's
zipfile and Info-ZIP's zip, extracted by vrzextract.exe and compared with Python's own reading of
the same zips.

    test_vrzextract.py EMULATOR... -- VRZEXTRACT_EXE
"""
import calendar
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import mkvrz  # noqa: E402

EMULATOR = []
EXE = None
SIGNATURE = "KESTRALVRZ".encode("utf-16-le")


def winpath(path):
    """Wine maps drive Z: onto /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(archive, folder, stop=False, answer=""):
    cmd = EMULATOR + [EXE] + (["-stop"] if stop else []) + [winpath(archive), winpath(folder)]
    p = subprocess.run(cmd, input=answer.encode(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       timeout=120)
    lines = p.stdout.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()
    # A prompt answered from standard input leaves no line break before the code.
    return int(lines[-1].split()[-1]), lines


def make_zip(path, items, compression=zipfile.ZIP_DEFLATED):
    """items: (ZipInfo or name, data)."""
    with zipfile.ZipFile(path, "w", compression) as z:
        for info, data in items:
            z.writestr(info, data)
    return path


def expected_mtime(info):
    """Modification time the installer sets: the "UT" field when the local header has one,
    else the DOS stamp taken as local time (Wine runs with the host's zone)."""
    t = ut_times(info).get("m")
    if t is not None:
        return t
    return time.mktime(info.date_time + (0, 0, -1))


def ut_times(info):
    out = {}
    extra = info.extra
    at = 0
    while len(extra) - at >= 4:
        tag, size = struct.unpack_from("<HH", extra, at)
        data = extra[at + 4: at + 4 + size]
        if tag == 0x5455 and data:
            flags, pos = data[0], 1
            for bit, key in ((0, "m"), (1, "a"), (2, "c")):
                if flags & (1 << bit) and pos + 4 <= len(data):
                    out[key] = struct.unpack_from("<i", data, pos)[0]
                    pos += 4
        at += 4 + size
    return out


class Workspace(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vrz-")
        self.dest = os.path.join(self.tmp, "dest")

    def tearDown(self):
        for root, dirs, files in os.walk(self.tmp):
            for n in dirs + files:
                try:
                    os.chmod(os.path.join(root, n), 0o755)
                except OSError:
                    pass
        shutil.rmtree(self.tmp, ignore_errors=True)

    def assertShown(self, message, lines):
        """A message box printed by vrzextract as "caption: text"."""
        self.assertTrue(any(l.endswith(": " + message) for l in lines), lines)

    def path(self, *parts):
        return os.path.join(self.tmp, *parts)

    def outside(self):
        """Everything in the work folder outside the destination."""
        found = set()
        for root, dirs, files in os.walk(self.tmp):
            if os.path.abspath(root).startswith(os.path.abspath(self.dest)):
                continue
            for n in files + dirs:
                p = os.path.join(root, n)
                if not os.path.abspath(p).startswith(os.path.abspath(self.dest)):
                    found.add(os.path.relpath(p, self.tmp))
        return found

    def log_units(self):
        with open(os.path.join(self.dest, "Ravelstone.inf"), "rb") as f:
            return f.read()


class Extraction(Workspace):
    """A tree made by both zip writers, compared with Python's extraction."""

    def build_sources(self):
        src = self.path("src")
        os.makedirs(os.path.join(src, "data", "deep"))
        with open(os.path.join(src, "data", "a.bin"), "wb") as f:
            f.write(os.urandom(200000))
        with open(os.path.join(src, "data", "deep", "text.txt"), "w") as f:
            f.write("line\n" * 5000)
        with open(os.path.join(src, "readonly.txt"), "w") as f:
            f.write("ro")
        os.chmod(os.path.join(src, "readonly.txt"), 0o444)
        os.utime(os.path.join(src, "data", "a.bin"), (1500000000, 1600000000))
        infozip = self.path("infozip.zip")
        subprocess.run(["zip", "-qr", "-X", infozip, "."], cwd=src, check=True)
        # Info-ZIP without -X adds the extended time stamp; one zip of each kind.
        infozip_ut = self.path("infozip_ut.zip")
        subprocess.run(["zip", "-qr", infozip_ut, "data"], cwd=src, check=True)

        py = self.path("python.zip")
        items = []
        i = zipfile.ZipInfo("dos/hidden.txt", (2021, 3, 4, 5, 6, 8))
        i.create_system, i.external_attr = 0, 0x22
        items.append((i, b"hidden"))
        i = zipfile.ZipInfo("dos/readonly_system.txt", (2019, 12, 31, 23, 59, 58))
        i.create_system, i.external_attr = 0, 0x25
        items.append((i, b"rs"))
        i = zipfile.ZipInfo("unix/mode0644.txt", (2010, 1, 2, 3, 4, 6))
        i.create_system, i.external_attr = 3, 0o100644 << 16
        items.append((i, b"x" * 70000))
        i = zipfile.ZipInfo("unix/mode0444.txt", (2010, 1, 2, 3, 4, 6))
        i.create_system, i.external_attr = 3, 0o100444 << 16
        items.append((i, b"y"))
        i = zipfile.ZipInfo("unix/emptydir/", (2010, 1, 2, 3, 4, 6))
        i.create_system, i.external_attr = 3, (0o40755 << 16) | 0x10
        items.append((i, b""))
        # Extended time stamp with the modification time only: access time stays the DOS one.
        i = zipfile.ZipInfo("ut/mtime_only.txt", (2000, 6, 7, 8, 9, 10))
        i.extra = struct.pack("<HHBi", 0x5455, 5, 1, 1234567890)
        items.append((i, b"m"))
        # A "UT" block that claims three times but holds one: only what lies inside is taken.
        i = zipfile.ZipInfo("ut/short_block.txt", (2000, 6, 7, 8, 9, 10))
        i.extra = struct.pack("<HHBi", 0x5455, 5, 7, 1111111111) + struct.pack("<HHI", 0xCAFE, 4, 0xFFFFFFFF)
        items.append((i, b"s"))
        i = zipfile.ZipInfo("stored.txt", (2005, 5, 5, 5, 5, 4))
        i.compress_type = zipfile.ZIP_STORED
        items.append((i, b"stored data"))
        make_zip(py, items)
        empty = make_zip(self.path("empty.zip"), [])
        return [infozip, infozip_ut, py, empty]

    def test_tree_log_order_and_temporaries(self):
        zips = self.build_sources()
        archive = self.path("InstallData02.VRZ")
        entries = mkvrz.build(archive, zips)
        code, lines = run(archive, self.dest)
        self.assertEqual(code, 1002, lines)

        # The callback runs from the last entry to the first.
        self.assertEqual([l[6:] for l in lines if l.startswith("entry ")],
                         [n for n, _, _ in reversed(entries)])

        # Every item equal to Python's reading of the zip (later entries are extracted first,
        # so an item in two entries ends with the content of the lower entry).
        expected_files = {}
        for zp in reversed(zips):
            with zipfile.ZipFile(zp) as z:
                for info in z.infolist():
                    expected_files[info.filename] = (zp, info)
        for name, (zp, info) in expected_files.items():
            p = os.path.join(self.dest, name)
            if info.is_dir():
                self.assertTrue(os.path.isdir(p), name)
                continue
            # Times first: reading the file may move its access time.
            st = os.stat(p)
            ut = ut_times(info)
            self.assertEqual(st.st_mtime, expected_mtime(info), name)
            self.assertEqual(st.st_atime, ut.get("a", time.mktime(info.date_time + (0, 0, -1))), name)
            self.assertEqual(st.st_size, info.file_size, name)
            with zipfile.ZipFile(zp) as z:
                data = z.read(info)
            with open(p, "rb") as f:
                self.assertEqual(f.read(), data, name)
            # Wine keeps read-only as the missing write permission, hidden and system in an
            # extended attribute; the archive bit and the creation time have no Linux place.
            host = info.create_system
            if host == 0:
                readonly, hidden, system = bool(info.external_attr & 1), bool(info.external_attr & 2), bool(info.external_attr & 4)
            else:
                readonly, hidden, system = not (info.external_attr >> 16) & 0o200, False, False
            self.assertEqual(not (st.st_mode & 0o222), readonly, name)
            try:
                dos = int(os.getxattr(p, "user.DOSATTRIB").decode().strip("\0"), 16)
            except OSError:
                dos = 0
            self.assertEqual(bool(dos & 2), hidden, name)
            self.assertEqual(bool(dos & 4), system, name)
        # Nothing else in the folder: no temporary "_pak" file, only the log besides the items.
        actual = set()
        for root, dirs, files in os.walk(self.dest):
            for n in files + dirs:
                actual.add(os.path.relpath(os.path.join(root, n), self.dest).replace(os.sep, "/"))
        wanted = {n.rstrip("/") for n in expected_files} | {"Ravelstone.inf"}
        for n in list(wanted):
            while "/" in n:
                n = n.rsplit("/", 1)[0]
                wanted.add(n)
        self.assertEqual(actual, wanted)
        self.assertFalse([n for n in actual if n.endswith("_pak")])

        # The uninstall log, byte for byte.
        folder = winpath(self.dest) + "\\"
        text = ""
        for zp in reversed(zips):
            with zipfile.ZipFile(zp) as z:
                for info in z.infolist():
                    text += folder + info.filename.replace("/", "\\") + "\r\n"
        text += folder + "\r\n"
        self.assertEqual(self.log_units(), b"\xff\xfe" + text.encode("utf-16-le"))

    def test_trailing_backslash_and_appended_to_executable(self):
        z = make_zip(self.path("a.zip"), [("x/y.txt", b"yy")])
        exe = self.path("fake.exe")
        with open(exe, "wb") as f:
            f.write(b"MZ" + os.urandom(5000))
        mkvrz.build(self.path("setup.exe"), [z], base=exe)
        cmd = EMULATOR + [EXE, winpath(self.path("setup.exe")), winpath(self.dest) + "\\"]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=120)
        self.assertEqual(p.stdout.decode().split()[-1], "1002")
        folder = winpath(self.dest) + "\\"
        self.assertEqual(self.log_units(), b"\xff\xfe" + (folder + "x\\y.txt\r\n" + folder + "\r\n").encode("utf-16-le"))

    def test_names_decoded_as_python_reads_them(self):
        """Flagged names are UTF-8, unflagged ones the original PC code page (437), as Python
        reads them; folders that the ANSI code page cannot spell are made too."""
        items = [("café.txt", b"utf8"), ("данные/файл.txt", b"cyr"), ("日本/テスト.bin", b"jp"),
                 ("pc437X.txt", b"437")]
        data = bytearray(open(make_zip(self.path("n.zip"), items), "rb").read())
        # An unflagged name with byte 0x82 (e acute in code page 437) in both headers.
        data = data.replace(b"pc437X.txt", b"pc437\x82.txt")
        with open(self.path("n.zip"), "wb") as f:
            f.write(data)
        with zipfile.ZipFile(self.path("n.zip")) as z:
            names = [i.filename for i in z.infolist()]
            contents = {i.filename: z.read(i) for i in z.infolist()}
        self.assertIn("pc437é.txt", names)
        mkvrz.build(self.path("a.vrz"), [self.path("n.zip")])
        code, lines = run(self.path("a.vrz"), self.dest)
        self.assertEqual(code, 1002, lines)
        for name in names:
            with open(os.path.join(self.dest, name), "rb") as f:
                self.assertEqual(f.read(), contents[name], name)
        folder = winpath(self.dest) + "\\"
        text = "".join(folder + n.replace("/", "\\") + "\r\n" for n in names) + folder + "\r\n"
        self.assertEqual(self.log_units(), b"\xff\xfe" + text.encode("utf-16-le"))

    def test_invalid_dos_date_leaves_time_alone(self):
        i = zipfile.ZipInfo("bad.txt", (1980, 0, 0, 0, 0, 0))
        z = make_zip(self.path("a.zip"), [(i, b"b")])
        mkvrz.build(self.path("a.vrz"), [z])
        before = time.time() - 5
        code, _ = run(self.path("a.vrz"), self.dest)
        self.assertEqual(code, 1002)
        self.assertGreater(os.stat(os.path.join(self.dest, "bad.txt")).st_mtime, before)


class ResultCodes(Workspace):
    def simple_archive(self, n=3):
        zips = [make_zip(self.path(f"e{k}.zip"), [(f"f{k}.txt", b"k" * (k + 1))]) for k in range(n)]
        mkvrz.build(self.path("a.vrz"), zips)
        return self.path("a.vrz")

    def test_cannot_open(self):
        self.assertEqual(run(self.path("missing.vrz"), self.dest)[0], 1000)

    def test_bad_signature_names_the_bytes(self):
        with open(self.path("a.vrz"), "wb") as f:
            f.write(b"\0" * 30 + "NOTKESTRAL".encode("utf-16-le"))
        code, lines = run(self.path("a.vrz"), self.dest)
        self.assertEqual(code, 1001)
        self.assertIn("detail Invalid TOC signature [NOTKESTRAL]", lines)
        with open(self.path("short.vrz"), "wb") as f:
            f.write(b"AB")
        self.assertEqual(run(self.path("short.vrz"), self.dest)[0], 1001)

    def test_no_entries(self):
        with open(self.path("a.vrz"), "wb") as f:
            f.write(struct.pack("<I", 0) + SIGNATURE)
        self.assertEqual(run(self.path("a.vrz"), self.dest)[0], 1004)

    def test_temporary_file_cannot_be_created(self):
        archive = self.simple_archive()
        # As root Wine opens read-only files for writing: a folder standing at the path does refuse.
        os.makedirs(os.path.join(self.dest, "e1.zip_pak"))
        code, lines = run(archive, self.dest)
        self.assertEqual(code, 1005)
        self.assertIn("detail e1.zip: the temporary file e1.zip_pak cannot be created", lines)

    def test_first_failing_entry_ends_the_run(self):
        zips = [make_zip(self.path("e0.zip"), [("f0.txt", b"0")]), self.path("e1.zip"),
                make_zip(self.path("e2.zip"), [("f2.txt", b"2")])]
        with open(zips[1], "wb") as f:
            f.write(b"this is not a zip file" * 10)
        mkvrz.build(self.path("a.vrz"), zips)
        code, lines = run(self.path("a.vrz"), self.dest)
        self.assertEqual(code, 1006)
        # Its callback still runs; entry 0 is never reached.
        self.assertEqual([l for l in lines if l.startswith("entry ")], ["entry e2.zip", "entry e1.zip"])
        self.assertIn("detail e1.zip: Zip file error : Couldn't create/open file", lines)
        self.assertTrue(os.path.exists(os.path.join(self.dest, "f2.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.dest, "f0.txt")))
        self.assertFalse([n for n in os.listdir(self.dest) if n.endswith("_pak")])

    def test_stop_question_both_ways(self):
        archive = self.simple_archive()
        code, lines = run(archive, self.dest, stop=True, answer="y\n")
        self.assertEqual(code, 1008)
        self.assertTrue(lines[0].startswith("Install: "), lines)
        self.assertEqual(sorted(os.listdir(self.dest)), ["Ravelstone.inf"])
        shutil.rmtree(self.dest)
        code, lines = run(archive, self.dest, stop=True, answer="n\n")
        self.assertEqual(code, 1002)
        self.assertEqual(sorted(os.listdir(self.dest)), ["Ravelstone.inf", "f0.txt", "f1.txt", "f2.txt"])
        # Asked once: after No the install goes on.
        self.assertEqual(sum("[y/n]" in l for l in lines), 1)

    def test_zip_entry_without_items(self):
        mkvrz.build(self.path("a.vrz"), [make_zip(self.path("empty.zip"), [])])
        self.assertEqual(run(self.path("a.vrz"), self.dest)[0], 1002)
        self.assertEqual(os.listdir(self.dest), ["Ravelstone.inf"])


def toc(records, count=None):
    """records: (offset, size, name units bytes, declared length)."""
    out = b""
    for offset, size, name, length in records:
        out += struct.pack("<II", offset, size) + name + struct.pack("<I", length)
    return out + struct.pack("<I", len(records) if count is None else count) + SIGNATURE


class HostileArchives(Workspace):
    """Lying tables and names: 1001, nothing written, no crash."""

    def zip_bytes(self, items):
        return open(make_zip(self.path("h.zip"), items), "rb").read()

    def check_refused(self, data, code=1001):
        with open(self.path("a.vrz"), "wb") as f:
            f.write(data)
        got, lines = run(self.path("a.vrz"), self.dest)
        self.assertEqual(got, code, lines)
        self.assertEqual(os.listdir(self.dest), ["Ravelstone.inf"])
        self.assertEqual(self.outside() - {"a.vrz", "h.zip"}, set())
        return lines

    def test_lying_tables(self):
        z = self.zip_bytes([("a.txt", b"a")])
        name = "a.zip".encode("utf-16-le")
        good = (0, len(z), name, 5)
        cases = {
            "count above 512": z + toc([good], count=513),
            "count of a huge number": z + toc([good], count=0xFFFFFFFF),
            "count beyond the records": z + toc([good], count=40),
            "name length above 1000": z + toc([(0, len(z), name, 1001)]),
            "name reaching before the start": z + toc([(0, len(z), name, 900)]),
            "entry running into the table": z + toc([(0, len(z) + 5, name, 5)]),
            "offset past the end": z + toc([(0xFFFFFF00, 16, name, 5)]),
            "size above 2 GiB": z + toc([(0, 0x90000000, name, 5)]),
            "truncated table": (z + toc([good, good]))[: len(z) + 10] + struct.pack("<I", 2) + SIGNATURE,
        }
        for what, data in cases.items():
            with self.subTest(what):
                self.check_refused(data)

    def test_traversal_entry_names(self):
        z = self.zip_bytes([("a.txt", b"a")])
        for bad in ["../x", "..\\x", "C:\\x", "\\x", "/x", "a/../../x", "a\\..\\..\\x"]:
            with self.subTest(bad):
                lines = self.check_refused(z + toc([(0, len(z), bad.encode("utf-16-le"), len(bad))]))
                self.assertTrue(any(l.startswith("detail Invalid entry name") for l in lines), lines)

    def test_traversal_item_names(self):
        for bad in ["../x.txt", "C:/x.txt", "/x.txt", "\\x.txt", "a/../../x.txt", "sub/../../x.txt"]:
            with self.subTest(bad):
                z = make_zip(self.path("t.zip"), [("ok.txt", b"ok"), (bad, b"evil")])
                mkvrz.build(self.path("a.vrz"), [z])
                code, lines = run(self.path("a.vrz"), self.dest)
                self.assertEqual(code, 1006)
                self.assertShown("Zip file error : Caller: faulty arguments", lines)
                self.assertEqual(self.outside() - {"a.vrz", "t.zip"}, set())
                self.assertEqual(sorted(os.listdir(self.dest)), ["Ravelstone.inf", "ok.txt"])
                shutil.rmtree(self.dest)

    def test_corrupt_data_and_crc_errors(self):
        payload = os.urandom(50000)
        deflated = bytearray(open(make_zip(self.path("d.zip"), [("big.bin", payload)]), "rb").read())
        for k in range(200, 400):
            deflated[k] ^= 0x5A
        stored = bytearray(open(make_zip(self.path("s.zip"), [("big.bin", payload)], zipfile.ZIP_STORED), "rb").read())
        stored[1000] ^= 0xFF  # the data changes, the CRC does not
        truncated = open(self.path("d.zip"), "rb").read()[:3000]
        for what, data, message in [("corrupt deflate stream", deflated, None),
                                    ("CRC error", stored, "Zip file error : Zipfile is corrupt or not a zipfile"),
                                    ("truncated zip", truncated, None)]:
            with self.subTest(what):
                with open(self.path("bad.zip"), "wb") as f:
                    f.write(data)
                mkvrz.build(self.path("a.vrz"), [self.path("bad.zip")])
                code, lines = run(self.path("a.vrz"), self.dest)
                self.assertEqual(code, 1006, lines)
                if message:
                    self.assertShown(message, lines)
                # The partly written item is gone, and so is the temporary file.
                self.assertEqual(os.listdir(self.dest), ["Ravelstone.inf"])
                shutil.rmtree(self.dest)

    def refused_item(self, data, code, message, detail):
        """A zip whose second item is refused: the first stays, nothing else is written, and the
        detail names the entry, the item and the reason."""
        with open(self.path("bad.zip"), "wb") as f:
            f.write(data)
        mkvrz.build(self.path("a.vrz"), [self.path("bad.zip")])
        got, lines = run(self.path("a.vrz"), self.dest)
        self.assertEqual(got, code, lines)
        if message:
            self.assertShown(message, lines)
        self.assertIn("detail bad.zip: " + detail, lines)
        self.assertEqual(self.outside() - {"a.vrz", "bad.zip", "h.zip"}, set())
        return sorted(os.listdir(self.dest))

    def test_undecodable_items(self):
        """Python decodes bzip2 and LZMA; this installer cannot, and must say so instead of
        writing the compressed bytes as the file."""
        text = b"bytes that compress " * 500

        def method(m):
            return self.zip_bytes([("ok.txt", b"ok"), ("packed.bin", text)]) if m is None else None

        def with_method(compression):
            with zipfile.ZipFile(self.path("h.zip"), "w") as z:
                z.writestr("ok.txt", b"ok")
                z.writestr(zipfile.ZipInfo("packed.bin"), text, compress_type=compression)
            return open(self.path("h.zip"), "rb").read()

        def patched(field_offset, value):
            """The second item stored, then one header field changed in both its headers."""
            data = bytearray(with_method(zipfile.ZIP_STORED))
            local = data.index(b"PK\3\4", 1)
            central = data.index(b"PK\1\2", data.index(b"PK\1\2") + 1)
            for at, off in ((local, field_offset), (central, field_offset + 2)):
                old = struct.unpack_from("<H", data, at + off)[0]
                struct.pack_into("<H", data, at + off, value(old))
            return bytes(data)

        corrupt = "Zip file error : Zipfile is corrupt or not a zipfile"
        password = "Zip file error : Correct password required"
        cases = [
            ("bzip2", with_method(zipfile.ZIP_BZIP2), corrupt, "compression method 12 cannot be decoded"),
            ("LZMA", with_method(zipfile.ZIP_LZMA), corrupt, "compression method 14 cannot be decoded"),
            ("unknown method 99", patched(8, lambda old: 99), corrupt, "compression method 99 cannot be decoded"),
            ("encrypted", patched(6, lambda old: old | 1), password, "encrypted, and no password was given"),
            ("strong encryption", patched(6, lambda old: old | 0x41), password, "strong encryption cannot be decoded"),
        ]
        for what, data, message, reason in cases:
            with self.subTest(what):
                with zipfile.ZipFile(io.BytesIO(data)) as z:
                    self.assertEqual(len(z.infolist()), 2)
                left = self.refused_item(data, 1006, message, "packed.bin: " + reason)
                self.assertEqual(left, ["Ravelstone.inf", "ok.txt"])
                shutil.rmtree(self.dest)

    def test_refused_item_names(self):
        """Names that Windows would not write as root + name: devices (which swallow the data
        while reporting success), parts it shortens to "..", characters no file name holds, and
        invalid UTF-8."""
        faulty = "Zip file error : Caller: faulty arguments"
        cases = [(n, "device name") for n in
                 ["nul.txt", "NUL", "com1", "COM1.log", "dir/aux.dat", "Lpt9.txt", "con .txt", "conout$", "com\u00b9.txt"]]
        cases += [(n, "climbs out of the folder") for n in ["...", "a/.. /b.txt", "a/. ./b.txt"]]
        cases += [(n, "character not allowed in file names") for n in ["a?.txt", "b*.txt", "c|d", "tab\there", 'q"'] ]
        for name, reason in cases:
            with self.subTest(name):
                data = self.zip_bytes([("ok.txt", b"ok"), (name, b"swallowed")])
                left = self.refused_item(data, 1006, faulty, f"{name}: {reason}")
                self.assertEqual(left, ["Ravelstone.inf", "ok.txt"])
                shutil.rmtree(self.dest)
        # A flagged name that is not UTF-8.
        data = bytearray(self.zip_bytes([("ok.txt", b"ok"), ("bad\u00e9.txt", b"x")]))
        data = data.replace("bad\u00e9".encode(), b"bad\xff\xfe")
        self.refused_item(bytes(data), 1006, faulty, "item 1: name is not valid UTF-8")

    def test_device_entry_names(self):
        z = self.zip_bytes([("a.txt", b"a")])
        for bad in ["com1.zip", "NUL", "aux.pak"]:
            with self.subTest(bad):
                lines = self.check_refused(z + toc([(0, len(z), bad.encode("utf-16-le"), len(bad))]))
                self.assertIn(f"detail Invalid entry name [{bad}]: device name", lines)

    def test_item_counts_that_lie(self):
        """The end record's count must match the central directory: a 16-bit count that wrapped
        (65,537 items written without ZIP64 records count as 1) would extract one item and
        report success. Python reads all the records; this installer refuses the zip."""
        with zipfile.ZipFile(self.path("h.zip"), "w", zipfile.ZIP_STORED) as z:
            for k in range(65537):
                z.writestr(f"f{k}", b"")
        data = bytearray(open(self.path("h.zip"), "rb").read())
        end = data.rindex(b"PK\5\6")
        zip64 = data.rindex(b"PK\6\6")
        wrapped = data[:zip64] + data[end:]
        end = wrapped.rindex(b"PK\5\6")
        struct.pack_into("<HH", wrapped, end + 8, 65537 & 0xFFFF, 65537 & 0xFFFF)
        with zipfile.ZipFile(io.BytesIO(bytes(wrapped))) as z:
            self.assertEqual(len(z.infolist()), 65537)

        three = bytearray(self.zip_bytes([("a", b"1"), ("b", b"2"), ("c", b"3")]))
        def counted(n):
            data = bytearray(three)
            struct.pack_into("<HH", data, data.rindex(b"PK\5\6") + 8, n, n)
            return bytes(data)
        cases = [("wrapped at 65,536", bytes(wrapped), "the central directory holds more items than the 1 its end record counts"),
                 ("count too low", counted(2), "the central directory holds more items than the 2 its end record counts"),
                 ("count too high", counted(4), "central directory record 3 of 4 is unreadable")]
        for what, data, reason in cases:
            with self.subTest(what):
                left = self.refused_item(data, 1006, None, reason)
                self.assertEqual(left, ["Ravelstone.inf"])
                shutil.rmtree(self.dest)

    def test_long_names(self):
        long_item = "n" * 260
        z = make_zip(self.path("l.zip"), [(long_item, b"x")])
        mkvrz.build(self.path("a.vrz"), [z])
        self.assertEqual(run(self.path("a.vrz"), self.dest)[0], 1006)
        # Root + name of 260 units or more: an error, not an overrun.
        self.dest = self.path("d" * 60)
        deep = "/".join(["p" * 50] * 4) + "/file.txt"
        z = make_zip(self.path("l.zip"), [(deep, b"x")])
        mkvrz.build(self.path("a.vrz"), [z])
        code, lines = run(self.path("a.vrz"), self.dest)
        self.assertEqual(code, 1006)
        self.assertShown("Zip file error : Caller: faulty arguments", lines)


def main():
    global EMULATOR, EXE
    args = sys.argv[1:]
    sep = args.index("--")
    EMULATOR, EXE = args[:sep], args[sep + 1]
    unittest.main(argv=[sys.argv[0]] + args[sep + 2:], verbosity=2)


if __name__ == "__main__":
    main()
