#!/usr/bin/env bash
# m3settings on a real X server: the sheet opens as a window, a click picks the border
# and one switches to the Color tab (the screenshot shows it), Apply and OK save, and
# m3print then prints with a border.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
#   desktop_xvfb_test.sh M3SETTINGS M3PRINT ROOT_IMAGE
set -u
settings=$1 print=$2 image=$3
for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
settings_pid= xvfb_pid=
trap 'kill $settings_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

driver=C/WINDOWS/system32/spool/drivers/w32x86/3
root=$work/root
mkdir -p "$root/$driver"
cp -r "$image/$driver/." "$root/$driver/"
printf '[Printer M3 Photo]\nPort = FILE:\nDriver = M3 Photo Driver\n' >"$root/C/WINDOWS/system32/spool/printers.ini"

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

M3_DISPLAY=desktop "$settings" --root "$root" --desktop </dev/null >"$work/settings.out" 2>"$work/settings.err" &
settings_pid=$!
wid=$(timeout 10 xdotool search --sync --name "Printing Preferences" | head -1)
if [ -z "$wid" ]; then
  echo "FAIL: the sheet did not appear"; cat "$work/settings.err"; exit 1
fi
sleep 0.5
import -window "$wid" "$work/setup.png"

# Client-area points of the sheet as laid out: the Border radio button of the Setup
# page, the Color tab, then Apply and OK.
xdotool mousemove --window "$wid" 71 304 click 1
sleep 0.3
xdotool mousemove --window "$wid" 147 22 click 1
sleep 0.5
import -window "$wid" "$work/color.png"
changed=$(compare -metric AE "$work/setup.png" "$work/color.png" null: 2>&1 | cut -d' ' -f1)
if [ "${changed%.*}" -lt 1000 ]; then
  echo "FAIL: the Color tab did not come to the front ($changed pixels changed)"; exit 1
fi
xdotool mousemove --window "$wid" 386 432 click 1
sleep 0.3
xdotool mousemove --window "$wid" 221 432 click 1
for _ in $(seq 50); do kill -0 $settings_pid 2>/dev/null || break; sleep 0.1; done
wait $settings_pid
status=$?
settings_pid=
if [ "$status" -ne 0 ]; then echo "FAIL: m3settings ended with $status"; cat "$work/settings.err"; exit 1; fi

convert -size 300x200 xc:gray50 "$work/photo.png"
if ! "$print" --root "$root" "$work/photo.png" --output "$work/photo.prn" >"$work/print.out" 2>&1; then
  echo "FAIL: m3print failed"; cat "$work/print.out"; exit 1
fi
if ! grep -aq "@VTL SET BORDERLESS = OFF" "$work/photo.prn"; then
  echo "FAIL: the saved settings did not give a border"; grep -a "@VTL SET" "$work/photo.prn"; exit 1
fi
echo "ok: the sheet opened, the Color tab came to the front ($changed pixels), the border click was saved and printed"
