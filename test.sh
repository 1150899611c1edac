#!/usr/bin/env bash
# The project's test command: installs what is missing, builds from scratch and runs every test.
#   ./test.sh                  install, check formatting, configure, build and run all tests,
#                              then the sanitizer build
#   KX_SKIP_ASAN=1 ./test.sh   skip the ASan/UBSan build (quicker local runs)
set -euo pipefail
cd "$(dirname "$0")"

source tools/build-common.sh
kx_install_missing

# Every C++ source is formatted as .clang-format says.
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
# At the end, pass or fail, how much compile time the builds took, so a change that makes the
# build much dearer is seen.
built=(build)
[[ "${KX_SKIP_ASAN:-0}" == 1 ]] || built+=(build-asan)
trap 'tools/build-minutes.sh "${built[@]}"' EXIT
export PYTHON=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
export QT_QPA_PLATFORM=offscreen

kx_build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

if [[ "${KX_SKIP_ASAN:-0}" != 1 ]]; then
    # Second build: the non-GUI libraries and their tests under ASan and UBSan, compiled by Clang,
    # whose instrumented units compile in about half the time GCC takes (and whose UBSan checks
    # more: function types, dynamic types); the main build stays GCC, so both compilers keep
    # reading the tree.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DPython3_EXECUTABLE=/usr/bin/python3
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
fi
echo "All tests passed."
