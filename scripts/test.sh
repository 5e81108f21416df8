#!/usr/bin/env bash
# Builds everything with the tests and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Without DISPLAY, JUCE connects to display :0, which may be the private X server of a GUI test
# running beside it and gone a moment later. Programs that need a display get their own.
export DISPLAY="${DISPLAY:-:none}"
# KELVORN_SANITIZE adds the processor tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# KELVORN_THREAD_SANITIZE those that use several threads built with ThreadSanitizer.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORN_BUILD_TESTS=ON -DKELVORN_SANITIZE=ON -DKELVORN_THREAD_SANITIZE=ON
cmake --build build --parallel
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
