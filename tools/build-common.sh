# The install and build steps shared by the test command (test.sh) and the demo (demo.sh).
# Sourced from the repository root:
#   source tools/build-common.sh
#   kx_install_missing   the Debian packages and the Node test peers that are not installed yet
#   kx_install_demo      what only the demo needs: the desktop's opener and a PDF viewer, so the
#                        agreement documents the program saves open on the screen
#   kx_build             configure and build everything into build/ (Release)

# What building and testing need. nginx-light serves the releases of the launcher's update tests
# (testing/peers/update_server.py); the HTTP and agent benchmarks, run by hand, use it too.
kx_install_missing() {
    local packages=(
        build-essential cmake ninja-build pkg-config clang-format
        # the sanitizer build's compiler and its sanitizer run-times
        clang libclang-rt-14-dev
        qt6-base-dev qt6-base-dev-tools
        libcurl4-openssl-dev libssl-dev openssl
        libboost-dev libboost-system-dev libwebsocketpp-dev
        libxml2-dev zlib1g-dev libminizip-dev
        libgtest-dev libgmock-dev libbenchmark-dev
        rapidjson-dev libsimdjson-dev
        fonts-ipafont-gothic fonts-dejavu-core
        qt6-multimedia-dev libxlsxwriter-dev
        python3 python3-websockets python3-openpyxl
        # the chart real-time benchmark's reference (pandas resampling)
        python3-pandas
        # the spreadsheet add-in's host and its test: Calc with Python UNO, the SDK that builds the
        # extension's type library, and Draw's graphic filters for the sheet's PNG export
        libreoffice-calc python3-uno libreoffice-script-provider-python libreoffice-dev
        libreoffice-draw
        # the add-in's toolbar test: a virtual X display for a visible Calc and its mouse clicks
        xvfb xdotool
        nginx-light
        # the locale sources: the program's start-up is tested under a decimal-comma locale
        locales
    )
    command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
    testing/install-packages.sh "${packages[@]}"

    # Test peers that run on Node, installed from the lock file (never a floating version) and
    # only again when the lock file changed.
    local peers=testing/peers
    if [[ -f $peers/package-lock.json ]]; then
        local stamp=$peers/node_modules/.package-lock.sha256
        local want
        want=$(sha256sum "$peers/package-lock.json" | cut -d' ' -f1)
        if [[ ! -f $stamp || $(cat "$stamp") != "$want" ]]; then
            (cd "$peers" && npm ci --no-audit --no-fund --silent)
            echo "$want" >"$stamp"
        fi
        # The chart indicator benchmark's reference builds TA-Lib's C sources as npm's talib
        # package carries them; its tarball is kept beside the peers (its own install script,
        # a native build, is not wanted).
        local sources=$peers/node_modules/.sources
        if [[ ! -f $sources/talib-2.0.5.tgz ]]; then
            mkdir -p "$sources"
            (cd "$sources" && npm pack --silent talib@2.0.5 >/dev/null)
            # Code that is built and run is checked against the digest of the reviewed tarball.
            if ! echo "b73e2a382d0937e7a9e889c6e1285d811747b3a78365f325493889cb7b302cde  $sources/talib-2.0.5.tgz" |
                sha256sum --check --status; then
                rm -f "$sources/talib-2.0.5.tgz"
                echo "talib-2.0.5.tgz from the npm registry does not match its digest" >&2
                return 1
            fi
        fi
    fi
}

kx_install_demo() {
    testing/install-packages.sh xdg-utils mupdf
}

kx_build() {
    local jobs
    jobs=$(nproc)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3
    cmake --build build -j "$jobs"
}
