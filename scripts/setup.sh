#!/usr/bin/env bash
# Installs every system package the build, the tests, the tools and the benchmarks need.
# Does nothing when all are present; prints the install command when not run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source lv2-dev libjack-jackd2-dev ladspa-sdk
    libflac-dev libvorbis-dev libogg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libcurl4-gnutls-dev
    libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
    xvfb xauth x11-utils lilv-utils
    clang libclang-rt-14-dev
    fonts-open-sans
    # Ardour 7, for the test that saves and reopens a session in it (about 62 MB to download).
    ardour
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
