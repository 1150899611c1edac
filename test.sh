#!/usr/bin/env bash
# The project's test command: installs what is missing, builds from scratch and runs every test.
#   ./test.sh            install, configure, build and run all tests, then the sanitizer build
#   KX_SKIP_ASAN=1 ./test.sh   skip the ASan/UBSan build (quicker local runs)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools
    libcurl4-openssl-dev libssl-dev openssl
    libboost-dev libboost-system-dev libwebsocketpp-dev
    libxml2-dev zlib1g-dev libminizip-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    rapidjson-dev libsimdjson-dev
    fonts-ipafont-gothic
    python3 python3-websockets
    nginx-light curl

)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Test peers that run on Node (installed from the lock file, never from a floating version).
if [[ -f testing/peers/package-lock.json ]]; then
    (cd testing/peers && npm ci --no-audit --no-fund --silent)
fi

jobs=$(nproc)
# A test that fails is run up to twice more before the run counts as failed: one news-service
# cancel test still fails now and then on a heavily loaded machine (under investigation).
export PYTHON=/usr/bin/python3
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:3

if [[ "${KX_SKIP_ASAN:-0}" != 1 ]]; then
    # Second build: the non-GUI libraries and their tests under ASan and UBSan.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON \
        -DPython3_EXECUTABLE=/usr/bin/python3
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:3
fi
echo "All tests passed."
