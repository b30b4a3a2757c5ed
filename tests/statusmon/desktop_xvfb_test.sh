#!/usr/bin/env bash
# prnmon on a real X server: a simulated paper-out shows its message in the window, and a
# click on Cancel Printing cancels the job; the writer then closes the window.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
#   desktop_xvfb_test.sh PRNMON STATUS_WRITER
set -u
prnmon=$1 writer=$2
for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
monitor_pid= writer_pid= xvfb_pid=
trap 'kill $monitor_pid $writer_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

# A root with one printer on a file port.
export M3_ROOT=$work/root
mkdir -p "$M3_ROOT/C/output" "$M3_ROOT/C/WINDOWS/system32/spool/drivers/w32x86/3"
printf '[Server]\nUserName = tester\n\n[Printer M3 Photo]\nPort = C:\\output\\photo.prn\nDriver = D\n' \
  >"$M3_ROOT/C/WINDOWS/system32/spool/printers.ini"

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

M3_DISPLAY=desktop "$prnmon" "M3 Photo" </dev/null >"$work/monitor.out" 2>"$work/monitor.err" &
monitor_pid=$!
wid=$(timeout 10 xdotool search --sync --name "M3 Photo" | head -1)
if [ -z "$wid" ]; then
  echo "FAIL: the status window did not appear"; cat "$work/monitor.err"; exit 1
fi
sleep 0.5
import -window "$wid" "$work/idle.png"

# Paper out for a minute, unless the monitor cancels.
"$writer" "M3 Photo" "Holiday.jpg" "0x7A:60000" >"$work/writer.out" 2>"$work/writer.err" &
writer_pid=$!
sleep 2
import -window "$wid" "$work/paper-out.png"
# The message area (dialog units 7, 24, 185 x 88 at 7 by 15 pixels to 4 by 8 units).
area=323x165+12+45
convert "$work/idle.png" -crop "$area" +repage "$work/idle-area.png"
convert "$work/paper-out.png" -crop "$area" +repage "$work/paper-out-area.png"
changed=$(compare -metric AE "$work/idle-area.png" "$work/paper-out-area.png" null: 2>&1 | cut -d' ' -f1)
if [ "${changed%.*}" -lt 100 ]; then
  echo "FAIL: the message area shows no status text ($changed pixels changed)"; exit 1
fi

# Cancel Printing: dialog units 122, 124, 70 x 14; its centre in the window.
xdotool mousemove --window "$wid" 274 245 click 1
for _ in $(seq 50); do grep -q cancelled "$work/writer.out" && break; sleep 0.1; done
if ! grep -q cancelled "$work/writer.out"; then
  echo "FAIL: the click did not cancel the job"; cat "$work/writer.out" "$work/monitor.err"; exit 1
fi
wait $writer_pid
writer_status=$?
writer_pid=
for _ in $(seq 50); do kill -0 $monitor_pid 2>/dev/null || break; sleep 0.1; done
wait $monitor_pid
monitor_status=$?
monitor_pid=
if [ "$writer_status" -ne 1 ]; then echo "FAIL: the writer ended with $writer_status, not as cancelled"; exit 1; fi
if [ "$monitor_status" -ne 1 ]; then
  echo "FAIL: prnmon ended with $monitor_status"; cat "$work/monitor.err"; exit 1
fi
echo "ok: paper out showed ($changed pixels of text), Cancel Printing cancelled, the writer closed the window"
