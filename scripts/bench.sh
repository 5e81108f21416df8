#!/usr/bin/env bash
# Builds and runs the benchmarks, the engine's then the plug-in's; extra arguments go to Google
# Benchmark for all (e.g. --benchmark_filter=Fft). The instance benchmark loads the built plug-ins
# through JUCE's hosts, with an empty /opt of its own (skipped where none can be had).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORN_BUILD_TESTS=OFF -DKELVORN_BUILD_BENCH=ON
cmake --build build-bench --parallel --target kelvorn_bench kelvorn_processor_bench kelvorn_instance_bench
build-bench/bench/kelvorn_bench_artefacts/Release/kelvorn_bench "$@"
build-bench/bench/processor/kelvorn_processor_bench "$@"
sh tests/hosting/PrivateOpt.sh build-bench/bench/processor/kelvorn_instance_bench_artefacts/Release/kelvorn_instance_bench "$@" || [ $? -eq 77 ]
