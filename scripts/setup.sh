#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need. Safe to run again:
# it installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    juce-modules-source libcurl4-openssl-dev libexpat1-dev rapidjson-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lilv-utils ardour gdb
    libjack-jackd2-dev jackd2
    fonts-dejavu-core fonts-font-awesome
    xvfb xauth x11-utils libxtst-dev
    clang libclang-rt-dev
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

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
# jackd2 asks whether to raise the realtime limits; the tests run its server without realtime.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
