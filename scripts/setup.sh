#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine, and
# fetches the OBS development headers when no OBS development install is found.
# Idempotent: a second run installs nothing new and downloads nothing.
#
# Usage: scripts/setup.sh [BUILD_DIR]   (default: build)
# Writes BUILD_DIR/obs-sdk.cmake, which the CMake configure step reads.
# Downloads are kept in VANTELO_CACHE (default ~/.cache/vantelo), outside any
# build folder, so a fresh build folder or clone reuses them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
cache_root=${VANTELO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantelo}
mkdir -p "$cache_root"
# One set-up at a time per cache: parallel builds share the downloads.
exec 9>"$cache_root/.lock"
flock 9

fail() {
	echo "setup: $*" >&2
	exit 1
}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# --- Debian packages -----------------------------------------------------------
required=(
	cmake g++ make ninja-build pkg-config ccache
	qt6-base-dev qt6-base-dev-tools qt6-base-private-dev
	libsimde-dev libx11-dev
	libgtest-dev libgmock-dev googletest libbenchmark-dev
	xvfb xauth x11-utils
	libjansson-dev
	clang libclang-rt-dev
	# The end-to-end test in the real OBS Studio: its Debian unstable root,
	# a user's hand on its X server, screenshots, and the test's driver.
	mmdebstrap xdotool x11-apps python3
)
# The real libobs runtime of this Debian release and Mesa's software OpenGL back
# the surface test that runs against the genuine graphics stack; a release that
# lacks them only skips that test. libobs's OpenGL loader opens libGL.so.1.
optional=(libobs0 libgl1-mesa-dri libegl-mesa0 libegl1 libgles2 libgl1)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${required[@]}" "${optional[@]}"; do
	installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
	export DEBIAN_FRONTEND=noninteractive
	"${sudo_cmd[@]}" apt-get update -qq || fail "apt-get update failed"
	"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${required[@]}" >/dev/null ||
		fail "could not install the build packages: ${required[*]}"
	for p in "${optional[@]}"; do
		installed "$p" && continue
		"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p" >/dev/null 2>&1 ||
			echo "setup: optional package $p is not available; the tests that need it will be skipped"
	done
fi

# --- Real libobs headers -------------------------------------------------------
# With Debian's libobs0 installed, its own headers (libobs-dev of the same
# version, from the machine's apt sources) are unpacked into a folder of their
# own, beside the newer headers the plug-in builds against, for the test that
# runs the preview surface on the real library.
real_lines=""
real_cache="$cache_root/obs-real"
if installed libobs0; then
	real_version=$(dpkg-query -W -f='${Version}' libobs0)
	if [ ! -f "$real_cache/VERSION" ] || [ "$(cat "$real_cache/VERSION")" != "$real_version" ] ||
		[ ! -f "$real_cache/root/usr/include/obs/obs.h" ]; then
		rm -rf "$real_cache"
		mkdir -p "$real_cache/download"
		fetch_real() { (cd "$real_cache/download" && apt-get -qq download "libobs-dev=$real_version" >/dev/null 2>&1); }
		if ! fetch_real; then
			"${sudo_cmd[@]}" apt-get update -qq >/dev/null 2>&1 || true
			fetch_real || echo "setup: could not download libobs-dev $real_version; the real-libobs test will not be built"
		fi
		real_deb=$(ls "$real_cache"/download/libobs-dev_*.deb 2>/dev/null | head -n1 || true)
		if [ -n "$real_deb" ]; then
			dpkg-deb -x "$real_deb" "$real_cache/root"
			echo "$real_version" >"$real_cache/VERSION"
		fi
		rm -rf "$real_cache/download"
	fi
	if [ -f "$real_cache/VERSION" ]; then
		real_version=$(cat "$real_cache/VERSION")
		real_upstream=${real_version%%+*}
		real_upstream=${real_upstream%%-*}
		real_upstream=${real_upstream#*:}
		real_lines=$(printf 'set(VANTELO_REAL_OBS_VERSION "%s")\nset(VANTELO_REAL_OBS_PACKAGE_VERSION "%s")\nset(VANTELO_REAL_OBS_ROOT "%s")' \
			"$real_upstream" "$real_version" "$real_cache/root")
		echo "setup: real libobs headers of libobs-dev $real_version"
	fi
fi

# --- OBS development headers ---------------------------------------------------
sdk_file="$build/obs-sdk.cmake"
min_major=$("$root/scripts/obs-min-version.sh" headers)
min_major=${min_major%%.*}

version_major() { echo "${1%%.*}"; }

system_obs_version() {
	local dir
	for dir in /usr/lib/*/cmake/libobs /usr/lib/cmake/libobs /usr/local/lib/cmake/libobs /usr/local/lib/*/cmake/libobs; do
		[ -f "$dir/libobsConfigVersion.cmake" ] || continue
		[ -d "$(dirname "$dir")/obs-frontend-api" ] || continue
		# A real install also ships the runtime library next to its CMake package.
		ls "$(dirname "$(dirname "$dir")")"/libobs.so.* >/dev/null 2>&1 || continue
		sed -n 's/^set(PACKAGE_VERSION "\([0-9.]*\)").*/\1/p' "$dir/libobsConfigVersion.cmake" | head -n1
		return 0
	done
	return 1
}

if v=$(system_obs_version) && [ -n "$v" ] && [ "$(version_major "$v")" -ge $min_major ]; then
	printf 'set(VANTELO_OBS_MODE "system")\nset(VANTELO_OBS_VERSION "%s")\n%s\n' "$v" "$real_lines" >"$sdk_file"
	echo "setup: using the installed OBS development files, version $v"
	exit 0
fi

cache="$cache_root/obs-sdk"
stamp="$cache/VERSION"
if [ -f "$stamp" ] && [ -f "$cache/root/usr/include/obs/obs-module.h" ]; then
	v=$(cat "$stamp")
else
	# An apt configuration of our own: its own sources list, lists and caches,
	# so the machine's apt state is never touched. The archive address is the
	# one this machine is already configured with.
	uri=$("$root/scripts/debian-mirror.sh")
	[ -n "$uri" ] || fail "no Debian package source is configured on this machine; cannot fetch libobs-dev"

	apt_dir="$cache/apt"
	rm -rf "$apt_dir"
	mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$apt_dir/download"
	: >"$apt_dir/status"
	keyring=/usr/share/keyrings/debian-archive-keyring.gpg
	echo "deb [signed-by=$keyring] $uri unstable main" >"$apt_dir/sources.list"
	apt_opts=(
		-o "Dir::Etc::SourceList=$apt_dir/sources.list"
		-o "Dir::Etc::SourceParts=$apt_dir/parts"
		-o "Dir::State::Lists=$apt_dir/lists"
		-o "Dir::State::status=$apt_dir/status"
		-o "Dir::Cache=$apt_dir/cache"
		-o "APT::Sandbox::User=root"
	)
	apt-get "${apt_opts[@]}" -qq update >/dev/null 2>&1 || fail "could not read the unstable package list to fetch libobs-dev"
	(cd "$apt_dir/download" && apt-get "${apt_opts[@]}" -qq download libobs-dev >/dev/null 2>&1) ||
		fail "could not download libobs-dev from the unstable suite"
	deb=$(ls "$apt_dir"/download/libobs-dev_*.deb 2>/dev/null | head -n1)
	[ -n "$deb" ] || fail "could not download libobs-dev from the unstable suite"
	v=$(dpkg-deb -f "$deb" Version)
	v=${v%%+*}
	v=${v%%-*}
	[ "$(version_major "$v")" -ge $min_major ] || fail "libobs-dev $v is older than $min_major.0; cannot build"
	rm -rf "$cache/root"
	dpkg-deb -x "$deb" "$cache/root"
	rm -rf "$apt_dir"
	echo "$v" >"$stamp"
fi
printf 'set(VANTELO_OBS_MODE "headers")\nset(VANTELO_OBS_VERSION "%s")\nset(VANTELO_OBS_ROOT "%s")\n%s\n' \
	"$v" "$cache/root" "$real_lines" >"$sdk_file"
echo "setup: using the OBS development headers of libobs-dev $v"
