#!/bin/sh
# Runs a command on the X server named by DISPLAY with openbox managing its windows, as on
# an ordinary desktop: the command starts only once the window manager has announced
# itself on the root window, and the manager ends with the command. Exit status: the
# command's, or 125 when no window manager came up.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
ready=0
tries=0
while [ "$tries" -lt 400 ]; do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    ready=1
    break
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
  tries=$((tries + 1))
done
if [ "$ready" -ne 1 ]; then
  echo "openbox did not come up" >&2
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  exit 125
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
