#!/usr/bin/env bash
# The desktop back end on a real X server: starts the demo dialog under Xvfb, clicks its
# button with xdotool, and checks on screenshots that the window showed and changed.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
demo=$1
for tool in Xvfb xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'kill $demo_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
M3_DISPLAY=desktop "$demo" >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
wid=$(timeout 10 xdotool search --sync --name "Window demo" | head -1)
if [ -z "$wid" ]; then
  echo "FAIL: the demo window did not appear"; cat "$work/demo.err"; exit 1
fi
sleep 0.5
import -window root "$work/before.png"
# The button's centre in the window's client area (see desktop_demo.cpp).
xdotool mousemove --window "$wid" 70 75 click 1
for _ in $(seq 30); do grep -q pressed "$work/demo.out" && break; sleep 0.1; done
sleep 0.3
import -window root "$work/after.png"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)
wait $demo_pid
status=$?
if ! grep -q pressed "$work/demo.out"; then echo "FAIL: the click did not reach the button"; exit 1; fi
# The panel (210 x 80) turned from red to green: at least most of its pixels changed.
if [ "${changed%.*}" -lt 10000 ]; then echo "FAIL: only $changed pixels changed on screen"; exit 1; fi
if [ "$status" -ne 0 ]; then echo "FAIL: the demo ended with $status"; cat "$work/demo.err"; exit 1; fi
echo "ok: the window appeared, the click pressed its button and $changed pixels changed"
