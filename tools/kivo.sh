#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kivo Workbench, builds it, and then either
# starts the program ("run") or runs the whole test suite ("test").
#   run    release build in build/, then starts the program
#   test   build with AddressSanitizer and UndefinedBehaviorSanitizer in
#          build-test/, then ctest under xvfb-run
#   tsan   build with ThreadSanitizer in build-tsan/, then ctest under xvfb-run
set -euo pipefail
mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

packages=(
    g++ cmake ninja-build ccache pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev
    libarmadillo-dev libopenblas-dev liblapack-dev
    libboost-dev libmatio-dev libhdf5-dev zlib1g-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    xvfb xauth
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/kivo-ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths relative to the checkout, so fresh clones in other folders share hits.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

run_tests() {
    local dir=$1
    # The tests share one display (the widget tests take turns on it); the
    # 3-D view needs GLX, which Xvfb offers through Mesa's software renderer.
    export QT_QPA_PLATFORM=xcb
    export LIBGL_ALWAYS_SOFTWARE=1
    cd "$dir"
    xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX" \
        ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900
}

install_packages
case "$mode" in
    run)
        configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_TESTS=OFF
        exec ./build/app/kivo "${@:2}"
        ;;
    test)
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        configure_and_build build-test -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON -DKIVO_BENCH=ON
        run_tests build-test
        ;;
    tsan)
        export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1}
        configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_TSAN=ON -DKIVO_BENCH=OFF
        run_tests build-tsan
        ;;
    *)
        echo "usage: $0 run|test|tsan" >&2
        exit 2
        ;;
esac
