#!/usr/bin/env bash
# Try the plug-in: one command, set-up included.
#
# Usage: scripts/run-host.sh [BUILD_DIR] [-- HOST_OPTIONS...]   (default BUILD_DIR: build)
#
# - With OBS Studio 33 or later installed (its `obs` program and its development
#   files), builds the plug-in against that OBS, installs it into the user's
#   plug-in folder (~/.config/obs-studio/plugins/vantelo) and starts OBS.
# - Otherwise builds and starts the demo host, vantelo-host, with a sample scene
#   collection (its configuration lives in ~/.config/vantelo-host, or
#   $VANTELO_HOST_CONFIG). HOST_OPTIONS go to it (see vantelo-host --help).
# - Without a display (no $DISPLAY, no $WAYLAND_DISPLAY) the demo host runs under
#   Xvfb, plays a short tour, writes screenshots into $VANTELO_SCREENSHOTS
#   (default BUILD_DIR/screenshots) and prints their paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
	build=$1
	shift
fi
[ "${1:-}" = "--" ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)
min_obs_version=$("$root/scripts/obs-min-version.sh")
min_obs_major=${min_obs_version%%.*}

say() { echo "run-host: $*" >&2; }

# The installed OBS Studio's version ("33.0.1"), or nothing.
installed_obs_version() {
	command -v obs >/dev/null 2>&1 || return 0
	obs --version 2>/dev/null | grep -o '[0-9][0-9]*\.[0-9][0-9]*\(\.[0-9][0-9]*\)\?' | head -n1 || true
}

# The version of the OBS development files the set-up chose for a build folder.
sdk_version() {
	sed -n 's/^set(VANTELO_OBS_VERSION "\([0-9.]*\)").*/\1/p' "$1/obs-sdk.cmake" 2>/dev/null | head -n1
}

sdk_mode() {
	sed -n 's/^set(VANTELO_OBS_MODE "\([a-z]*\)").*/\1/p' "$1/obs-sdk.cmake" 2>/dev/null | head -n1
}

# Builds the plug-in against the installed OBS, installs it and starts OBS.
# Called outside any condition, so that `set -e` holds: a failed build ends
# the script instead of starting OBS with an old plug-in or none.
run_in_obs() {
	local obs_build=$1 dev_version=$2
	local plugin="$HOME/.config/obs-studio/plugins/vantelo"
	say "building against the installed OBS $dev_version"
	cmake -S "$root" -B "$obs_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTELO_TESTS=OFF >/dev/null
	cmake --build "$obs_build" -j "$(nproc)" --target vantelo
	mkdir -p "$plugin/bin/64bit" "$plugin/data"
	install -m 0755 "$obs_build/src/vantelo.so" "$plugin/bin/64bit/vantelo.so"
	rm -rf "$plugin/data/locale"
	cp -r "$root/data/locale" "$plugin/data/locale"
	say "installed into $plugin; starting OBS"
	exec obs
}

obs_version=$(installed_obs_version)
if [ -n "$obs_version" ] && [ "${obs_version%%.*}" -ge "$min_obs_major" ]; then
	obs_build="$build/obs-plugin"
	"$root/scripts/setup.sh" "$obs_build"
	dev_version=$(sdk_version "$obs_build")
	if [ "$(sdk_mode "$obs_build")" = "system" ] && [ "${dev_version%%.*}" -ge "$min_obs_major" ] 2>/dev/null; then
		run_in_obs "$obs_build" "$dev_version"
	fi
	say "OBS Studio is installed, but not its development files of version $min_obs_major or later;" \
		"starting the demo host instead"
elif [ -n "$obs_version" ]; then
	say "OBS Studio $obs_version is older than $min_obs_major; starting the demo host instead"
fi

# --- The demo host ---------------------------------------------------------------
"$root/scripts/setup.sh" "$build"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vantelo vantelo-host
host="$build/host/app/vantelo-host"
config=${VANTELO_HOST_CONFIG:-$HOME/.config/vantelo-host}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
	exec "$host" --config "$config" "$@"
fi

# No display: a virtual one, the tour, and the screenshots it wrote.
shots=${VANTELO_SCREENSHOTS:-$build/screenshots}
rm -rf "$shots"
mkdir -p "$shots"
say "no display: playing the tour under Xvfb"
# A fresh configuration, so the tour always starts from the sample collection.
tour_config=$(mktemp -d)
trap 'rm -rf "$tour_config"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
	"$host" --config "$tour_config" --tour "$shots" "$@" >"$build/tour.log" 2>&1 || {
	say "the tour failed; its log follows"
	cat "$build/tour.log" >&2
	exit 1
}
echo "Screenshots:"
find "$shots" -name '*.png' | sort
