#!/usr/bin/env bash
# tools/wine-run keeps every program of one Wine prefix on one X display, also when its callers
# ask for different ones. Wine's desktop process, started by the first program that needs it,
# makes the window that cursor clipping uses; a window dragged by its body on another display
# (its move loop releases the clipping through that window's X id) ended with BadWindow.
#   one_display_test.sh WINE_RUN STATE_DIR GALLERY_TEST.exe MOVIEVIEW.exe
# Here a movie plays on the prefix's own Xvfb (so the desktop process starts there) while the
# gallery's drag test runs on a second Xvfb; the drag must pass and, as it ends, no program of the
# prefix may be left on the first display.
set -u
run=$1 state=$(realpath -m "$2") gallery=$3 viewer=$4
unset DISPLAY
mkdir -p "$state"
command -v Xvfb >/dev/null || { echo "Xvfb not installed: not run"; exit 0; }

# The second display: whatever number is free.
rm -f "$state/second.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/second.display" </dev/null >/dev/null 2>&1 &
second_pid=$!
others=
trap 'kill $second_pid ${others:-} 2>/dev/null' EXIT
for _ in $(seq 200); do [ -s "$state/second.display" ] && break; sleep 0.05; done
second=":$(tr -d ' \n' <"$state/second.display")"
[ "$second" != ":" ] || { echo "the second Xvfb did not come up"; exit 1; }

# Wine processes of this prefix (PATTERN matching their command line), with their display. One
# process a candidate: the machine may be busy with other trees' Wine programs.
prefix_displays() {  # prefix_displays PATTERN
  local pid display
  for pid in $(pgrep -f "$1" || true); do
    grep -qzxF "WINEPREFIX=$state/$arch" "/proc/$pid/environ" 2>/dev/null || continue
    display=$(grep -z '^DISPLAY=' "/proc/$pid/environ" 2>/dev/null | tr -d '\0')
    printf '%s %s\n' "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-60)" "${display:-DISPLAY=}"
  done
}
machine=$(od -An -tx2 -j $(( $(od -An -tu4 -j60 -N4 "$gallery") + 4 )) -N2 "$gallery" | tr -d ' ')
if [ "$machine" = 8664 ]; then arch=win64; else arch=win32; fi

# Idle clients on the prefix's own display first, so that the desktop process's X ids there are
# none on the second display (else the move loop may unmap a window of the test's own by chance).
WINE_RUN_PREPARE=1 "$run" "$state" "$viewer" </dev/null >/dev/null 2>&1
first=$(tr '\0' ' ' <"/proc/$(cat "$state/xvfb.pid")/cmdline" 2>/dev/null | grep -o ' :[0-9]*' | head -1)
[ -n "$first" ] || { echo "the prefix's Xvfb is not running"; exit 1; }
idle=
for _ in $(seq 10); do
  xprop -display $first -root -spy >/dev/null 2>&1 &
  idle="$idle $!"
done
"$run" "$state" "$viewer" --id 225 --seconds 300 </dev/null >/dev/null 2>&1 &
others="$! $idle"
deadline=$((SECONDS + 90))
until [ -n "$(prefix_displays 'explorer\.exe /desktop')" ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
desktop=$(prefix_displays 'explorer\.exe /desktop')
[ -n "$desktop" ] || { echo "no desktop process came up on $first"; exit 1; }
echo "before: $desktop"

DISPLAY=$second "$run" "$state" "$gallery" --gtest_filter=SkinBehaviour.DialogShapeTransparentStaticsAndDragByTheBody
result=$?
left=$(prefix_displays '\.exe' | grep -v "DISPLAY=$second\$" || true)
if [ -n "$left" ]; then
  echo "programs of the prefix on another display than $second:"
  echo "$left"
  result=1
fi
exit $result
