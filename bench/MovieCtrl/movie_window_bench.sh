#!/bin/sh
# CPU time of playing the install movie (resource 225) in the movie control for 10 s at its own
# frame rate, in a window under Wine on a private Xvfb of each screen depth asked for (each depth a
# prefix of its own in BUILD_TREE/wine-benchDEPTH, made on first use):
#   bench/MovieCtrl/movie_window_bench.sh BUILD_TREE [SECONDS] [DEPTHS] [RUNS]
# BUILD_TREE is a win32 or win64 tree (build/win32); DEPTHS a list such as "24 16 8" (default 24);
# RUNS the runs a depth (default 1; with more, every run and the median are printed).
# MOVIEVIEW=OTHER.exe measures another build of the viewer in the same Wine prefix (an
# older build, to compare before and after). Prints the share of one core the program used (the
# X server's own drawing is not counted).
set -eu
tree=$(realpath "$1"); seconds=${2:-10}; depths=${3:-24}; runs=${4:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=${MOVIEVIEW:-$tree/tests/movieview/movieview.exe}
for depth in $depths; do
  # A prefix and Xvfb of its own a depth (all programs of one prefix share one display).
  state=$tree/wine-bench$depth
  shares=
  i=0
  while [ $i -lt "$runs" ]; do
    line=$(env -u DISPLAY WINE_RUN_XVFB_DEPTH="$depth" "$root/tools/wine-run" "$state" "$exe" --id 225 \
           --seconds "$seconds" 2>/dev/null | grep 'of one core' || true)
    share=$(printf '%s\n' "$line" | sed -n 's/.*(\([0-9.]*\)% of one core).*/\1/p')
    [ "$runs" -gt 1 ] && echo "depth $depth run $((i + 1)): $line"
    shares="$shares ${share:-nan}"
    i=$((i + 1))
  done
  median=$(printf '%s\n' $shares | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  echo "depth $depth: median ${median}% of one core over $runs run(s) of ${seconds} s"
done
