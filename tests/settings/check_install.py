#!/usr/bin/env python3
"""Runs the install probe under Wine and checks what it left, with readers of our own:
the settings file "qvreg.xrg" decoded here, the registry through Wine's reg, the links through
lnkinfo. Standard library only."""
import argparse
import os
import shutil
import struct
import subprocess
import sys

VERSION_MASK = 0x5A
SERVER_MASK = 0xA7
KEY = "Software\\Tamsel\\Marrowfield\\"

NUMBERS = [
    ("Patch server port number", 80), ("Patch version", 10000), ("_qlorn_bgmvolume", 50),
    ("_qlorn_usebgm", 1), ("_qlorn_charshadow", 1), ("_qlorn_cloudshadow", 0),
    ("_qlorn_effectquality", 50), ("_qlorn_effectsound", 70), ("_qlorn_gamma", 23),
    ("_qlorn_interfacesoundeffect", 1), ("_qlorn_lensflare", 1), ("_qlorn_miplevelcharacter", 1),
    ("_qlorn_mipleveldetailtile", 3), ("_qlorn_miplevelworldobject", 1),
    ("_qlorn_qualitylevelcharacter", 2), ("_qlorn_qualitylevelcharshadow", 2),
    ("_qlorn_qualitylevelmonster", 3), ("_qlorn_qualitylevelnpc", 3),
    ("_qlorn_qualitylevelterrain", 2), ("_qlorn_qualitylevelworldobject", 3),
    ("_qlorn_realtimegeneratecount", 30), ("_qlorn_reflection", 1), ("_qlorn_sightlevel_range", 1),
    ("_qlorn_sightrange", 50), ("_qlorn_soundeffect", 1), ("_qlorn_terrainlod", 75),
    ("_qlorn_use3dsound", 1), ("_qlorn_usehardwarecursor", 0), ("_qlorn_userealtimeobjectani", 1),
    ("_qlorn_worldobjectani", 1), ("_qlorn_zdepthformat", 2), ("Banner version", 0),
    ("Capture quality", 100), ("Quickslot style", 0), ("View quickslot", 1), ("View ci", 0),
    ("View inventory", 0), ("View minimap", 1), ("View tooltip", 1),
]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def read_store(path):
    """Decodes the settings file into a list of (name, dword, text, binary)."""
    data = open(path, "rb").read()
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise ValueError("truncated at %d" % pos)
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    def u32():
        return struct.unpack("<I", take(4))[0]

    records = []
    for _ in range(u32()):
        name = take(u32()).decode("cp1252")
        dword = u32()
        text = take(u32()).decode("cp1252")
        binary = take(u32())
        records.append((name, dword, text, binary))
    if pos != len(data):
        raise ValueError("%d bytes after the last record" % (len(data) - pos))
    return records


def unmask(data, mask):
    return bytes(b ^ mask for b in data)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def write_version_file(folder, text, bom=True):
    with open(os.path.join(folder, "versioninfo.ini"), "wb") as f:
        f.write((b"\xff\xfe" if bom else b"") + text.encode("utf-16-le"))


def pe_arch(path):
    """win64 for an x86-64 executable, win32 for an i386 one."""
    with open(path, "rb") as f:
        head = f.read(4096)
    pe = struct.unpack_from("<I", head, 60)[0]
    machine = struct.unpack_from("<H", head, pe + 4)[0]
    return "win64" if machine == 0x8664 else "win32"


class Wine:
    def __init__(self, wine_run, state, probe):
        self.wine_run, self.state = wine_run, os.path.abspath(state)
        # tools/wine-run keeps one prefix per architecture: the probe's own decides which.
        self.arch = pe_arch(probe)
        self.prefix = os.path.join(self.state, self.arch)
        if self.arch == "win64":
            self.loader, server = "/usr/lib/wine/wine64", "/usr/lib/wine/wineserver64"
        else:
            self.loader, server = "/usr/lib/wine/wine", "/usr/lib/wine/wineserver32"
            if not os.access(server, os.X_OK):
                server = "/usr/lib/wine/wineserver"
        self.env = dict(os.environ, WINEARCH=self.arch, WINEPREFIX=self.prefix,
                        WINELOADER=self.loader, WINESERVER=server,
                        HOME=os.path.join(self.state, "home"), TMPDIR=os.path.join(self.state, "tmp"),
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            self.env.pop(var, None)

    def run(self, probe, *args):
        r = subprocess.run([self.wine_run, self.state, probe] + list(args), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def reg(self, *args):
        r = subprocess.run([self.loader, "reg"] + list(args), env=self.env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return r.returncode, r.stdout.decode("cp437", "replace")

    def desktop(self):
        return os.path.join(self.state, "home", "Desktop")

    def programs(self):
        users = os.path.join(self.prefix, "drive_c", "users")
        for user in sorted(os.listdir(users)):
            p = os.path.join(users, user, "AppData", "Roaming", "Microsoft", "Windows",
                             "Start Menu", "Programs")
            if os.path.isdir(p) and user != "Public":
                return p
        return None


def lnk_fields(path):
    out = subprocess.run(["lnkinfo", path], capture_output=True, timeout=30).stdout.decode("utf-8", "replace")
    fields = {}
    for line in out.splitlines():
        if ":" in line and line.startswith("\t") and not line.startswith("\t\t"):
            k, v = line.strip().split(":", 1)
            fields.setdefault(k.strip(), v.strip())
    return fields


def check_good_install(wine, probe, folder):
    write_version_file(folder, "[packagename]=Marrow Field 2\r\n[patchversion]=70001\r\n[exever1]=11\r\n"
                               "[exever2]=22\r\n[exever3]=33\r\n[exever4]=44\r\n")
    # A stale file of the same name is replaced by the new link.
    os.makedirs(wine.desktop(), exist_ok=True)
    with open(os.path.join(wine.desktop(), "Run Marrowly.lnk"), "wb") as f:
        f.write(b"stale")
    p = os.path.join(wine.desktop(), "Marrowly.lnk")
    if os.path.exists(p):
        os.remove(p)
    wfolder = windows_path(folder) + "\\"
    rc, out = wine.run(probe, wfolder, "--twice")
    check(rc == 0 and "box:" not in out, "probe ran without a message box (rc %d, %r)" % (rc, out))

    records = read_store(os.path.join(folder, "qvreg.xrg"))
    names = [r[0] for r in records]
    want = (["_qlorn_qvvinfo", "Package name", "qvc info", "Execute File", "Path", "Log Ftp Server address"]
            + [n for n, _ in NUMBERS])
    check(names == want, "record names and order: %r" % names)
    byname = {r[0]: r for r in records}
    # The second pass and the differently-cased name replaced values instead of adding records.
    check(byname.get("Package name", (0, 0, ""))[2] == "Second", "case-insensitive replace of Package name")
    check(byname.get("Execute File", (0, 0, ""))[2] == "Marrowfield.EXE", "Execute File")
    check(byname.get("Path", (0, 0, ""))[2] == wfolder[:-1], "Path text %r" % (byname.get("Path"),))
    check(byname.get("Log Ftp Server address", (0, 0, ""))[2] == "0.0.0.0", "Log Ftp Server address")
    for name, value in NUMBERS:
        r = byname.get(name)
        check(r is not None and r[1] == value and r[2] == "" and r[3] == b"", "number %s" % name)

    version = unmask(byname["_qlorn_qvvinfo"][3], VERSION_MASK)
    check(len(version) == 20, "version record size")
    head, e4, e1, e3, e2 = struct.unpack("<5I", version)
    check(head & 0xFFFF == 70001 & 0xFFFF and head >> 16 == 45045 % 32700, "version head %#x" % head)
    check((e1, e2, e3, e4) == (11, 22, 33, 44), "executable versions %r" % ((e1, e2, e3, e4),))

    server = unmask(byname["qvc info"][3], SERVER_MASK)
    check(len(server) == 136, "server record size")
    login = server[0:32].split(b"\0")[0]
    check(login and server[0:32] == server[100:132], "login host twice")
    check(server[32:36] == struct.pack("<I", 50001), "login port")
    check(struct.unpack("<I", server[132:136])[0] == 48300, "second port")
    check(server[36:100].split(b"\0")[0] != b"", "download host")
    for field in (server[0:32], server[36:100], server[100:132]):
        text = field.split(b"\0")[0]
        check(field[len(text):] == b"\0" * (len(field) - len(text)), "host field zero-padded")

    rc, out = wine.reg("query", "HKCU\\" + KEY.rstrip("\\"), "/v", "Path")
    check(rc == 0 and "REG_SZ" in out and wfolder[:-1] in out, "registry Path value: %r" % out)

    programs = wine.programs()
    sub = os.path.join(programs or "", "Velmora", "Marrowly")
    links = [
        (os.path.join(wine.desktop(), "Run Marrowly.lnk"), wfolder + "QVLauncher.exe", False),
        (os.path.join(sub, "Run Marrowly.lnk"), wfolder + "QVLauncher.exe", False),
        (os.path.join(wine.desktop(), "Marrowly.lnk"), wfolder + "Marrowly.url", True),
        (os.path.join(sub, "Remove Marrowly.lnk"), wfolder + "Razelis.exe", False),
    ]
    for path, target, icon in links:
        if not os.path.exists(path):
            check(False, "link %s exists" % path)
            continue
        f = lnk_fields(path)
        check(f.get("Local path") == target, "%s target %r" % (path, f.get("Local path")))
        check(f.get("Working directory") == wfolder, "%s working folder %r" % (path, f.get("Working directory")))
        if icon:
            check(f.get("Icon location") == wfolder + "Marrowfield.ico" and f.get("Icon index") == "0",
                  "%s icon %r" % (path, f.get("Icon location")))
        else:
            check("Icon location" not in f, "%s has no icon" % path)


def check_malformed(wine, probe, folder):
    cases = [
        ("missing", None, "ERROR : Could not access version information files."),
        ("no BOM", ("[packagename]=P\r\n", False), "ERROR : Invalid unicode file [versioninfo.ini]"),
    ]
    for name, content, message in cases:
        for f in os.listdir(folder):
            os.remove(os.path.join(folder, f))
        if content is not None:
            write_version_file(folder, content[0], content[1])
        rc, out = wine.run(probe, windows_path(folder) + "\\", "--no-links")
        check(rc == 0 and out.strip() == "box: " + message, "%s: message %r" % (name, out))
        check(not os.path.exists(os.path.join(folder, "qvreg.xrg")), "%s: no settings file" % name)

    # Wrong order and huge numbers: read as they stand, every setting still written.
    write_version_file(folder, "[patchversion]=5\n[packagename]=Q\n[exever1]=99999999999999999999\n")
    rc, out = wine.run(probe, windows_path(folder) + "\\", "--no-links")
    check(rc == 0 and out == "", "wrong order ran quietly (%d, %r)" % (rc, out))
    records = read_store(os.path.join(folder, "qvreg.xrg"))
    check(len(records) == 45, "wrong order: all 45 records")
    by = {r[0]: r for r in records}
    check(by["Package name"][2] == "[patchversion]=5", "wrong order: line 1 keeps the other key")
    head, e4, e1, e3, e2 = struct.unpack("<5I", unmask(by["_qlorn_qvvinfo"][3], VERSION_MASK))
    check(head & 0xFFFF == 0 and e1 == 2147483647 and e2 == 0 and e3 == 0 and e4 == 0,
          "wrong order numbers %r" % ((head & 0xFFFF, e1, e2, e3, e4),))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine-run", required=True)
    ap.add_argument("--state", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    wine = Wine(a.wine_run, a.state, a.probe)
    for sub in ("good", "bad"):
        d = os.path.join(os.path.abspath(a.work), sub)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    work = os.path.abspath(a.work)
    check_good_install(wine, a.probe, os.path.join(work, "good"))
    check_malformed(wine, a.probe, os.path.join(work, "bad"))
    print("%d failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
