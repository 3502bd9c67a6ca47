#!/usr/bin/env bash
# Makes (once) and prints the path of a Debian unstable root with the real OBS
# Studio in it, for the end-to-end test. The root lives in the download cache,
# outside any build folder; a later run finds it and downloads nothing.
#
# Exit status: 0 with the root's path on stdout; 77 with one line on stderr
# when the root is missing and the unstable suite cannot be reached; 1 on any
# other failure.
set -euo pipefail

cache_root=${VANTELO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantelo}
root="$cache_root/real-obs-root"
stamp="$root/.vantelo-root"
# openbox: a window manager on the X server, so the main window can be minimized;
# sway, qt6-wayland and grim: the Wayland run (headless compositor, client plug-in, screenshots).
packages=(obs-studio qt6-qpa-plugins libgl1-mesa-dri libegl-mesa0 libegl1 libgl1 fonts-dejavu-core openbox sway qt6-wayland grim)
recipe="unstable ${packages[*]}"

if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$recipe" ]; then
	echo "$root"
	exit 0
fi

mkdir -p "$cache_root"
exec 8>"$cache_root/.real-obs-root.lock"
flock 8
# Another run may have made it while this one waited.
if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$recipe" ]; then
	echo "$root"
	exit 0
fi

# The archive address this machine is already configured with.
uri=$("$(dirname "$0")/../../scripts/debian-mirror.sh")
skip() {
	echo "SKIP real OBS: $*" >&2
	exit 77
}
[ -n "$uri" ] || skip "no Debian package source is configured on this machine, so the unstable suite cannot be reached"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (scripts/setup.sh installs it)"
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
/usr/lib/apt/apt-helper -o Acquire::http::Timeout=20 download-file "$uri/dists/unstable/Release" "$probe" >/dev/null 2>&1 ||
	skip "the Debian unstable suite cannot be reached at $uri"

work="$root.new"
# Never across into another file system: a root whose run was killed may still
# have something mounted in it.
rm -rf --one-file-system "$work" "$root"
echo "real OBS: making a Debian unstable root with ${packages[*]} in $root (once)" >&2
mmdebstrap --variant=apt --quiet \
	--aptopt='Acquire::Check-Valid-Until "false"' \
	--aptopt='APT::Install-Recommends "false"' \
	--dpkgopt='path-exclude=/usr/share/man/*' \
	--dpkgopt='path-exclude=/usr/share/doc/*' \
	--dpkgopt='path-exclude=/usr/share/locale/*' \
	--include="$(
		IFS=,
		echo "${packages[*]}"
	)" \
	unstable "$work" "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri unstable main" >&2
# Nothing of the package lists or downloads is needed again.
rm -rf "$work"/var/lib/apt/lists/* "$work"/var/cache/apt/*
{
	echo "$recipe"
	chroot "$work" dpkg-query -W -f='${Package} ${Version}\n' obs-studio libobs0t64 2>/dev/null || true
} >"$work/.vantelo-root"
mv "$work" "$root"
echo "$root"
