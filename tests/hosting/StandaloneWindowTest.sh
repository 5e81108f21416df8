#!/bin/sh
# The Standalone application opens its window with the plug-in's editor in it. Run on a private X
# display (PrivateDisplay.sh) and a private /opt (PrivateOpt.sh); the application keeps its audio settings in
# the home folder, so it gets an empty one of its own too.
set -eu
app=$1

home=$(mktemp -d)

# The private server ends with its last client: one client stays connected throughout, so the
# short-lived window queries below never end it before the application has connected.
xprop -root -spy >"$home/watch" 2>&1 &
watcher=$!
while [ ! -s "$home/watch" ] && kill -0 "$watcher" 2>/dev/null; do sleep 0.05; done

HOME=$home "$app" >"$home/log" 2>&1 &
pid=$!
cleanup()
{
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

# The window is named after the plug-in; once laid out it holds the 525 x 841 editor and the frame
# around it (it first appears at a default size).
fits() { [ "$1" -ge 525 ] && [ "$1" -le 560 ] && [ "$2" -ge 841 ] && [ "$2" -le 960 ]; }
size=""
for _ in $(seq 1 150); do
    size=$(xwininfo -root -tree | sed -n 's/.*"Kelvorn": ("Kelvorn" "Kelvorn")  *\([0-9]*\)x\([0-9]*\)+.*/\1 \2/p' | head -n 1)
    if [ -n "$size" ] && fits $size; then
        echo "Kelvorn window: $size"
        exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the application ended before it showed its editor:" >&2
        cat "$home/log" >&2
        exit 1
    fi
    sleep 0.2
done

echo "no Kelvorn window holding the 525 x 841 editor appeared (last seen: ${size:-none})" >&2
exit 1
