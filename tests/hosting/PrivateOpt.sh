#!/bin/sh
# Runs a test program with an empty /opt of its own. On Linux the plug-in keeps its folder tree in
# the common documents folder, /opt, and a test must neither read nor write the machine's own.
# Listing the tests touches nothing, so that runs as it is. Where no private /opt can be had, the
# test is skipped (exit 77) rather than run against the real one.
case " $* " in
    *" --gtest_list_tests "*) exec "$@" ;;
esac

if ! unshare -rm sh -c 'mount -t tmpfs none /opt' 2>/dev/null; then
    echo "skipped: no private /opt (needs 'unshare -rm' and a tmpfs mount); the real /opt is not used" >&2
    exit 77
fi

exec unshare -rm sh -c 'mount -t tmpfs none /opt && KELVORN_PRIVATE_OPT=1 exec "$0" "$@"' "$@"
