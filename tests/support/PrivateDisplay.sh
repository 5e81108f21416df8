#!/bin/sh
# Runs a command with an X server of its own: Xvfb picks a free display number itself (-displayfd),
# so any number of these may start at once, as CTest starts tests in parallel; xvfb-run -a guesses a
# free number and two runs starting together can end up sharing one server, which dies with the
# first of them. -terminate ends the server with its last client, even if this script is killed.
set -eu

# Listing the tests shows no window, and a server started for it could be taken, as the default
# display, by another program of the build (JUCE's LV2 helper), which then fails when it ends.
case " $* " in
    *" --gtest_list_tests "*) exec "$@" ;;
esac

dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -terminate 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT

# The server writes its number, then a newline, once it accepts clients.
tries=0
until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "PrivateDisplay.sh: Xvfb did not start" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.05
done

status=0
DISPLAY=":$(cat "$dir/display")" "$@" || status=$?
exit "$status"
