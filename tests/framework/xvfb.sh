#!/bin/sh
# Starts or stops the Xvfb that the windowed tests share: xvfb.sh start|stop DISPLAY_NUMBER STATE_DIR [DEPTH]
action=$1 num=$2 state=$3
pidfile="$state/xvfb-$num.pid"
case "$action" in
start)
  mkdir -p "$state"
  depth=${4:-24}
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
  command -v Xvfb >/dev/null || { echo "Xvfb not installed: windowed tests will skip"; exit 0; }
  Xvfb ":$num" -screen 0 1024x768x$depth -nolisten tcp </dev/null >"$state/xvfb-$num.log" 2>&1 &
  echo $! >"$pidfile"
  i=0
  while [ $i -lt 100 ]; do
    [ -e "/tmp/.X11-unix/X$num" ] && exit 0
    kill -0 "$(cat "$pidfile")" 2>/dev/null || { cat "$state/xvfb-$num.log"; exit 1; }
    sleep 0.1; i=$((i + 1))
  done
  echo "Xvfb :$num did not come up"; exit 1 ;;
stop)
  if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null; rm -f "$pidfile"; fi
  exit 0 ;;
esac
