#!/bin/sh
# The installer itself: the size of the shipped file, and the time from its start under Wine to
# its first page shown (the main window mapped on a private Xvfb), median of RUNS runs:
#   bench/installer/startup_bench.sh [BUILD_TREE] [RUNS]
# BUILD_TREE defaults to build/win32 where 32-bit Wine runs, else build/win64 (the same code built
# 64-bit; its size is then not the shipped file's). RUNS defaults to 7. The runs share one Wine
# prefix of their own (BUILD_TREE/wine-bench, made before the first run) and a warm wineserver;
# one run before them warms the file cache and is not counted.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ge 1 ]; then
  tree=$(realpath "$1")
elif /usr/lib/wine/wine --version >/dev/null 2>&1; then
  tree=$root/build/win32
else
  tree=$root/build/win64
fi
runs=${2:-7}
exe=$tree/Quorvalant.exe
[ -f "$exe" ] || { echo "no $exe: build the tree's quorvalant target first" >&2; exit 1; }
state=$tree/wine-bench
# The program loads the unicows.dll beside it, as it ships.
export WINE_RUN_DLLOVERRIDES=unicows=n
num=$(( $$ % 500 + 3000 ))
xpid=
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true
}
trap cleanup EXIT
Xvfb ":$num" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
export DISPLAY=":$num"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.05; done
WINE_RUN_PREPARE=1 "$root/tools/wine-run" "$state" "$exe"

shown() { xwininfo -name "Quorvalant 0.5a" 2>/dev/null | grep -q IsViewable; }

# One start: seconds until the main window is viewable and the CPU seconds the program had used
# by then (its own process: on a loaded machine the steadier figure), then the program is ended.
one_run() {
  start=$(date +%s.%N)
  "$root/tools/wine-run" "$state" "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  i=0
  until shown; do
    i=$((i + 1))
    if [ $i -gt 3000 ] || ! kill -0 "$pid" 2>/dev/null; then echo nan nan; return; fi
    sleep 0.005
  done
  end=$(date +%s.%N)
  ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  while shown; do sleep 0.05; done
  echo "$(echo "$end - $start" | bc) $(echo "scale=2; $ticks / $(getconf CLK_TCK)" | bc)"
}

size=$(stat -c %s "$exe")
echo "file: $exe"
echo "size: $size bytes ($(echo "scale=2; $size / 1048576" | bc) MiB)"
[ -f "$tree/Quorvalant.dbg" ] && echo "symbols (not shipped): $(stat -c %s "$tree/Quorvalant.dbg") bytes in Quorvalant.dbg"
one_run >/dev/null
walls=
cpus=
n=0
while [ $n -lt "$runs" ]; do
  set -- $(one_run)
  echo "run $((n + 1)): $1 s to the first page, $2 s of CPU"
  walls="$walls $1"
  cpus="$cpus $2"
  n=$((n + 1))
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "start to first page: median $(median $walls) s of $runs runs (CPU: median $(median $cpus) s); load average $(cut -d' ' -f1-3 /proc/loadavg)"
