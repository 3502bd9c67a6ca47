#!/usr/bin/env bash
# Set-up, build, then run the plug-in inside the host stand-in.
# Usage: scripts/run-host.sh [BUILD_DIR]   (needs a display, or QT_QPA_PLATFORM=offscreen)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

"$root/scripts/setup.sh" "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vantelo vantelo-host
exec "$build/host/app/vantelo-host" --config "${VANTELO_HOST_CONFIG:-$HOME/.config/vantelo-host}"
