#!/usr/bin/env bash
# Builds Kelvorn and renders the demo bass phrase through it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORN_BUILD_TESTS=OFF
cmake --build build --parallel

render=build/tools/kelvorn-render_artefacts/Release/kelvorn-render
mkdir -p out
"$render" --engine --demo out/demo-clean.wav
"$render" --engine --input 1=1 --input 6=0.8 out/demo-clean.wav out/demo-boosted.wav
echo "Demo renders are in $(pwd)/out"
