#!/usr/bin/env bash
# Runs the wave capture test in a Wine prefix of its own whose sound driver is ALSA, with the
# default ALSA device writing every byte it is given into a file:
#   wine-capture.sh WINE_RUN STATE_DIR TEST_EXE [GTEST_FILTER [BYTES_PER_SECOND]]
# The file takes what it is given at once (the program's sound runs ahead of time), or, with
# BYTES_PER_SECOND, through paced-sink.pl at the speed of playing (each opening of the device
# writes the file anew).
set -eu
run=$1 state=$2 exe=$3 filter=${4:-WaveCapture.*} pace=${5:-}
mkdir -p "$state/home"
cap="$state/home/capture.raw"
sink=$cap
[ -z "$pace" ] || sink="|perl $(dirname "$(realpath "$0")")/paced-sink.pl $cap $pace"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' "$sink" > "$state/home/.asoundrc"
WINE_RUN_PREPARE=1 "$run" "$state" "$exe"
# The prefix of the test program's own architecture gets the ALSA driver.
machine=$(od -An -tx2 -j $(( $(od -An -tu4 -j60 -N4 "$exe") + 4 )) -N2 "$exe" | tr -d ' ')
if [ "$machine" = 8664 ]; then arch=win64; else arch=win32; fi
WINE_RUN_ARCH=$arch "$run" "$state" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f </dev/null >/dev/null 2>&1 || exit 77
rm -f "$cap"
# Wine's Z: drive is the Unix root.
SOUND_CAPTURE_FILE="Z:${cap//\//\\}" exec "$run" "$state" "$exe" --gtest_filter="$filter"
