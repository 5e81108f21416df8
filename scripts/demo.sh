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
echo "Demo renders through the plug-in:"
echo "  $(pwd)/out/demo.wav          default settings"
echo "  $(pwd)/out/demo-boosted.wav  boost on, gain 0.8, amp switch left (SVT mode, 8x10 Boogie)"
