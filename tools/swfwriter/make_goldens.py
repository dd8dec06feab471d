#!/usr/bin/env python3
"""Regenerates the golden frames of the hand-made test movies.

    tools/swfwriter/make_goldens.py SWFRENDER [GOLDEN_DIR]

SWFRENDER is a built swfrender (e.g. build/native/tools/swfrender/swfrender); GOLDEN_DIR defaults
to tests/MovieCtrl/player/golden.  Each movie of test_movies.py is written to a scratch folder and
rendered for its frame count; its frames land in GOLDEN_DIR/<movie>/frameNNNN.png.  Look at every
changed frame before committing it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import test_movies  # noqa: E402


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    swfrender = os.path.abspath(argv[1])
    golden = argv[2] if len(argv) == 3 else os.path.join(HERE, "..", "..", "tests", "MovieCtrl", "player", "golden")
    with tempfile.TemporaryDirectory() as tmp:
        for name, (make, frames) in test_movies.MOVIES.items():
            swf = os.path.join(tmp, name + ".swf")
            make().save(swf)
            out = os.path.join(golden, name)
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            subprocess.run([swfrender, swf, "--frames", str(frames), "--out", out], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
