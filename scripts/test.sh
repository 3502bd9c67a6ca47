#!/usr/bin/env bash
# Set-up, configure, build and run every test. Usage: scripts/test.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
# Paths relative to the source tree let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$root"

"$root/scripts/setup.sh" "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
