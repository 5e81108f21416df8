#!/usr/bin/env bash
# Builds Kelvorn, installs the plug-ins for the current user and renders the demo bass phrase
# through the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORN_BUILD_TESTS=OFF
cmake --build build --parallel

# Per-user plug-in folders that hosts search on Linux.
artefacts=build/processor/Kelvorn_artefacts/Release
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir"
rm -rf "$vst3_dir/Kelvorn.vst3" "$lv2_dir/Kelvorn.lv2"
cp -R "$artefacts/VST3/Kelvorn.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Kelvorn.lv2" "$lv2_dir/"
install -m 755 "$artefacts/Standalone/Kelvorn" "$bin_dir/Kelvorn"

# The plug-in keeps its settings file, presets and response files in a tree under the common
# documents folder, /opt on Linux, and never creates that tree itself. Root creates it here, open to
# every user (sticky, like /tmp); anyone else is shown the one command that does.
tree_folders=(/opt/Orvanel/Settings /opt/Orvanel/Presets/Kelvorn /opt/Orvanel/IRs/Kelvorn /opt/Orvanel/Samples/Kelvorn)
make_tree="umask 022 && install -d -m 1777 ${tree_folders[*]}"
tree_missing=()
for folder in "${tree_folders[@]}"; do
    [ -d "$folder" ] || tree_missing+=("$folder")
done
if [ ${#tree_missing[@]} -gt 0 ] && [ "$(id -u)" -eq 0 ]; then
    sh -c "$make_tree"
    tree_missing=()
fi

render=build/tools/kelvorn-render
mkdir -p out
"$render" --demo out/demo.wav
"$render" --set BOOSTEN=1 --set GAIN=0.8 --set AMPT=0 --demo out/demo-boosted.wav

echo
echo "Installed for $(id -un):"
echo "  VST3        $vst3_dir/Kelvorn.vst3"
echo "  LV2         $lv2_dir/Kelvorn.lv2"
echo "  Standalone  $bin_dir/Kelvorn"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "  ($bin_dir is not on your PATH; run the Standalone as $bin_dir/Kelvorn)" ;;
esac
if [ ${#tree_missing[@]} -eq 0 ]; then
    echo "  Presets     /opt/Orvanel/Presets/Kelvorn/<bank>/*.ovpreset (\"00 - INIT\" loads at start)"
else
    echo "The folder tree for settings and presets is missing; create it (once, for all users) with:"
    echo "  sudo sh -c '$make_tree'"
fi
echo "Demo renders through the plug-in:"
echo "  $(pwd)/out/demo.wav          as the plug-in starts (its defaults, or a \"00 - INIT\" preset)"
echo "  $(pwd)/out/demo-boosted.wav  boost on, gain 0.8, amp switch left (SVT mode, 8x10 Boogie)"
