#!/bin/sh
# CPU time of playing the install movie (resource 225) in the movie control for 10 s at its own
# frame rate, in a window under Wine on a private Xvfb of each screen depth asked for (each depth a
# prefix of its own in BUILD_TREE/wine-benchDEPTH, made on first use):
#   bench/MovieCtrl/movie_window_bench.sh BUILD_TREE [SECONDS] [DEPTHS] [RUNS]
# BUILD_TREE is a win32 or win64 tree (build/win32); DEPTHS a list such as "24 16 8" (default 24);
# RUNS the runs a depth (default 1; with more, every run and the median are printed).
# MOVIEVIEW=OTHER.exe measures another build of the viewer in the same Wine prefix (an
# older build, to compare before and after). SOUND=1 gives each depth's prefix (then
# BUILD_TREE/wine-benchDEPTH-sound) Wine's ALSA driver with a default device that takes the sound
# at the speed of playing into a file, so the movie's music plays and its mixing and decoding
# count too. FLOOR=ticks (or frames) runs the viewer's bare window instead (movieview --floor): the
# same rectangles copied at the same rate with the window's DC taken at every timer tick (or only
# at the ticks that copy), and no movie played: the system's own share, to set the player's
# against. Prints the share of one core the program used (the X server's own drawing is not
# counted).
set -eu
tree=$(realpath "$1"); seconds=${2:-10}; depths=${3:-24}; runs=${4:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=${MOVIEVIEW:-$tree/tests/movieview/movieview.exe}
for depth in $depths; do
  # A prefix and Xvfb of its own a depth (all programs of one prefix share one display).
  state=$tree/wine-bench$depth
  if [ "${SOUND:-0}" = 1 ]; then
    state=$state-sound
    mkdir -p "$state/home"
    # 22 kHz 16-bit stereo, the format the mixer picks under Wine: 88200 bytes a second.
    printf 'pcm.!default { type file; slave.pcm "null"; file "|perl %s %s 88200"; format "raw" }\n' \
      "$root/tests/MovieCtrl/sound/paced-sink.pl" "$state/home/sound.raw" > "$state/home/.asoundrc"
    case $(od -An -tx2 -j $(( $(od -An -tu4 -j60 -N4 "$exe") + 4 )) -N2 "$exe" | tr -d ' ') in
      8664) arch=win64 ;; *) arch=win32 ;;
    esac
    env -u DISPLAY WINE_RUN_XVFB_DEPTH="$depth" WINE_RUN_ARCH=$arch "$root/tools/wine-run" "$state" reg add \
      'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f </dev/null >/dev/null 2>&1
  fi
  shares=
  i=0
  while [ $i -lt "$runs" ]; do
    line=$(env -u DISPLAY WINE_RUN_XVFB_DEPTH="$depth" "$root/tools/wine-run" "$state" "$exe" --id 225 \
           --seconds "$seconds" ${FLOOR:+--floor "$FLOOR"} 2>/dev/null | grep 'of one core' || true)
    share=$(printf '%s\n' "$line" | sed -n 's/.*(\([0-9.]*\)% of one core).*/\1/p')
    [ "$runs" -gt 1 ] && echo "depth $depth run $((i + 1)): $line"
    shares="$shares ${share:-nan}"
    i=$((i + 1))
  done
  median=$(printf '%s\n' $shares | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  echo "depth $depth: median ${median}% of one core over $runs run(s) of ${seconds} s"
  [ "${SOUND:-0}" = 1 ] && echo "depth $depth: the device took $(stat -c %s "$state/home/sound.raw" 2>/dev/null || echo 0) bytes of sound"
done
