#!/bin/sh
# Kelvorn's VST3 in Ardour itself, headless (ardour-lua on the dummy backend): a session with the
# plug-in and some controls set is saved, closed, opened again in a new process, and must come
# back as it was saved, in Ardour's controls and in the state Ardour saves again. Run on a private
# /opt (PrivateOpt.sh), with an empty home folder of its own. Skipped (77) where Ardour is absent.
# Arguments: the VST3 bundle, the Lua script.
set -eu
bundle=$1
script=$2

# Debian's Ardour 7: ardour7-lua, and its libraries and VST3 scanner in /usr/lib/ardour7.
skip()
{
    echo "skipped: Ardour 7 (ardour7-lua and its VST3 scanner) is not installed" >&2
    exit 77
}
lua=$(command -v ardour7-lua) || skip
libraries=$(dirname "$(dirname "$(readlink -f "$lua")")")/lib/ardour7
scanner=$libraries/ardour-vst3-scanner
[ -x "$scanner" ] || skip

# No X display: nothing here shows a window, and a display a test may have left must not be used.
export DISPLAY=:none

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME # Ardour would look there before the home folder
mkdir -p "$HOME/.config/ardour7" "$work/vst3"
# Ardour finds the plug-in in a folder of its own, and offers its dummy backend.
ln -s "$(readlink -f "$bundle")" "$work/vst3/Kelvorn.vst3"
cat >"$HOME/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$work/vst3"/>
  </Config>
</Ardour>
EOF

# ardour-lua reads plug-ins from Ardour's cache only: its scanner puts Kelvorn there.
LD_LIBRARY_PATH=$libraries timeout 120 "$scanner" -q -f "$work/vst3/Kelvorn.vst3" || {
    echo "Ardour's VST3 scanner refused the plug-in" >&2
    exit 1
}

run()
{
    timeout 300 "$lua" "$script" "$1" "$work/session" >"$work/$1.log" 2>&1 || true
    if grep -q '^error\|^Error' "$work/$1.log"; then
        cat "$work/$1.log" >&2
        exit 1
    fi
}
run save
grep -q '^saved$' "$work/save.log" || { cat "$work/save.log" >&2; exit 1; }
run reopen

failed=0
# Ardour's control after the reopen.
expect_control()
{
    value=$(sed -n "s/^control $1 //p" "$work/reopen.log")
    if ! awk -v a="$value" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d < 1e-6 && d > -1e-6) }'; then
        echo "control $1 reads '${value}' after the reopen, saved as $2" >&2
        failed=1
    fi
}
expect_control AMP 0.75
expect_control CAB 0.714285731
expect_control AMPT 1
expect_control GAIN 0.7
expect_control BASS 0.3
expect_control TREBLE 0.6
expect_control BLENDL 0.8
expect_control ENABLE 1
expect_control LEVEL 0.5

# The plug-in's own record in the session saved again: the same amplifier and cabinet, and the amp
# switch's memory for its position agreeing with them.
record=$(sed -n '/<chunk>/,/<\/chunk>/p' "$work/session/kelvorn.ardour" | sed 's/<[^>]*>//g' | tr -d ' \n' \
         | base64 -d 2>/dev/null | tr -d '\000' | grep -a -o '<Kelvorn_Preset[^>]*>' || true)
expect_attribute()
{
    value=$(printf '%s\n' "$record" | sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p")
    if [ "$value" != "$2" ]; then
        echo "the state saved after the reopen holds $1=\"$value\", expected \"$2\"" >&2
        failed=1
    fi
}
expect_attribute AmpMode 0.75
expect_attribute CabMode 0.7142857313156128
expect_attribute ampCab_amp2 0.75
expect_attribute ampCab_cab2 0.7142857313156128
expect_attribute Gain 0.699999988079071

if [ "$failed" -ne 0 ]; then
    echo "--- ardour-lua, reopening:" >&2
    cat "$work/reopen.log" >&2
    exit 1
fi
echo "Ardour reopened the session with every control as saved"
