#!/usr/bin/env python3
"""An install folder that already holds many entries, made natively (Wine makes files slowly).

usage: make_many_entries.py FOLDER FOLDERS FILES_EACH
       make_many_entries.py --remove FOLDER

FOLDER/old/NNNN/FFFF: FOLDERS folders of FILES_EACH empty files each, under FOLDER/old.
"""
import os, shutil, sys


def main(argv):
    if argv[0] == "--remove":
        shutil.rmtree(argv[1], ignore_errors=True)
        return
    folder, folders, files = argv[0], int(argv[1]), int(argv[2])
    shutil.rmtree(folder, ignore_errors=True)
    for d in range(folders):
        sub = os.path.join(folder, "old", "%04d" % d)
        os.makedirs(sub)
        for f in range(files):
            os.close(os.open(os.path.join(sub, "%04d" % f), os.O_CREAT | os.O_WRONLY, 0o644))


if __name__ == "__main__":
    main(sys.argv[1:])
