#!/usr/bin/env bash
# Prints the oldest OBS version the project supports, as CMakeLists.txt defines
# it; the scripts read it from here instead of writing it again.
#
# Usage: scripts/obs-min-version.sh            the OBS Studio the module loads into
#        scripts/obs-min-version.sh headers    the OBS development headers it builds against
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case ${1:-} in
"") name=VANTELO_OBS_MIN_VERSION ;;
headers) name=VANTELO_OBS_MIN_HEADERS_VERSION ;;
*)
	echo "obs-min-version: unknown argument '$1'" >&2
	exit 2
	;;
esac
version=$(sed -n "s/^set($name \([0-9][0-9.]*\))\$/\1/p" "$root/CMakeLists.txt" | head -n1)
if [ -z "$version" ]; then
	echo "obs-min-version: $root/CMakeLists.txt defines no $name" >&2
	exit 1
fi
echo "$version"
