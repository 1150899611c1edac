#!/usr/bin/env bash
# The project's test command: installs what is missing, builds from scratch and runs every test.
#   ./test.sh                  install, check formatting, configure, build and run all tests,
#                              then the sanitizer build
#   KX_SKIP_ASAN=1 ./test.sh   skip the ASan/UBSan build (quicker local runs)
set -euo pipefail
cd "$(dirname "$0")"

# What building and testing need; the benchmarks' run scripts install their own servers.
packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools
    libcurl4-openssl-dev libssl-dev openssl
    libboost-dev libboost-system-dev libwebsocketpp-dev
    libxml2-dev zlib1g-dev libminizip-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    rapidjson-dev libsimdjson-dev
    fonts-ipafont-gothic fonts-dejavu-core
    python3 python3-websockets
)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
testing/install-packages.sh "${packages[@]}"

# Test peers that run on Node, installed from the lock file (never a floating version) and only
# again when the lock file changed.
peers=testing/peers
if [[ -f $peers/package-lock.json ]]; then
    stamp=$peers/node_modules/.package-lock.sha256
    want=$(sha256sum "$peers/package-lock.json" | cut -d' ' -f1)
    if [[ ! -f $stamp || $(cat "$stamp") != "$want" ]]; then
        (cd "$peers" && npm ci --no-audit --no-fund --silent)
        echo "$want" >"$stamp"
    fi
fi

# Every C++ source is formatted as .clang-format says.
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
export PYTHON=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

if [[ "${KX_SKIP_ASAN:-0}" != 1 ]]; then
    # Second build: the non-GUI libraries and their tests under ASan and UBSan.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON \
        -DPython3_EXECUTABLE=/usr/bin/python3
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
fi
echo "All tests passed."
