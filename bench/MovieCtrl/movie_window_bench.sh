#!/bin/sh
# CPU time of playing the install movie (resource 225) in the movie control for 10 s at its own
# frame rate, in a window under Wine on a private Xvfb:
#   bench/MovieCtrl/movie_window_bench.sh BUILD_TREE [SECONDS] [DEPTH]
# BUILD_TREE is a win32 or win64 tree (build/win32). Prints the share of one core the program used
# (the X server's own drawing is not counted).
set -eu
tree=$(realpath "$1"); seconds=${2:-10}; depth=${3:-24}
root=$(cd "$(dirname "$0")/../.." && pwd)
num=$(( $$ % 500 + 2500 ))
Xvfb ":$num" -screen 0 1024x768x"$depth" -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null' EXIT
sleep 1
DISPLAY=":$num" "$root/tools/wine-run" "$tree/wine" "$tree/tests/movieview/movieview.exe" --id 225 --seconds "$seconds"
