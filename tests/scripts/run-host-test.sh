#!/usr/bin/env bash
# scripts/run-host.sh with everything it starts replaced by stand-ins on PATH:
# an installed OBS of a given version, a set-up that finds (or fails to find)
# its development files, and a cmake whose build passes or fails. Each case
# checks how the script ends and what it started: a failed build must end the
# script with an error, never start OBS or fall back to the demo host.
#
# Usage: run-host-test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The script and what it reads, in a tree of its own with a stand-in set-up.
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/data/locale" "$work/bin"
cp "$source_dir/scripts/run-host.sh" "$source_dir/scripts/obs-min-version.sh" "$tree/scripts/"
cp "$source_dir/CMakeLists.txt" "$tree/"
echo 'Mode="Mode"' >"$tree/data/locale/en-US.ini"

cat >"$tree/scripts/setup.sh" <<'STUB'
#!/usr/bin/env bash
echo "setup $(basename "$1")" >>"$STUB_LOG"
[ "$STUB_SETUP_STATUS" -eq 0 ] || exit "$STUB_SETUP_STATUS"
mkdir -p "$1"
printf 'set(VANTELO_OBS_MODE "%s")\nset(VANTELO_OBS_VERSION "%s")\n' "$STUB_SDK_MODE" "$STUB_SDK_VERSION" >"$1/obs-sdk.cmake"
STUB

cat >"$work/bin/obs" <<'STUB'
#!/usr/bin/env bash
if [ "${1:-}" = "--version" ]; then
	echo "OBS Studio - $STUB_OBS_VERSION (linux)"
	exit 0
fi
echo "obs started" >>"$STUB_LOG"
STUB

cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
[ "$1" = "--build" ] || exit 0
dir=$2
echo "build $(basename "$dir")" >>"$STUB_LOG"
[ "$STUB_BUILD_STATUS" -eq 0 ] || exit "$STUB_BUILD_STATUS"
mkdir -p "$dir/src" "$dir/host/app"
echo module >"$dir/src/vantelo.so"
printf '#!/usr/bin/env bash\necho "demo host started" >>"$STUB_LOG"\n' >"$dir/host/app/vantelo-host"
chmod +x "$dir/host/app/vantelo-host"
STUB
chmod +x "$tree/scripts/setup.sh" "$work/bin/obs" "$work/bin/cmake"

# case: name | installed OBS | development files (mode version) | set-up status | build status
#       | expected exit (0 or "error") | expected log, steps joined by ";"
cases=(
	"build fails|33.0.1|system 33.0.1|0|1|error|setup obs-plugin;build obs-plugin"
	"build passes|33.0.1|system 33.0.1|0|0|0|setup obs-plugin;build obs-plugin;obs started"
	"set-up fails|33.0.1|system 33.0.1|3|0|error|setup obs-plugin"
	"no development files|33.0.1|headers 32.2.2|0|0|0|setup obs-plugin;setup build;build build;demo host started"
	"development files too old|33.0.1|system 32.2.2|0|0|0|setup obs-plugin;setup build;build build;demo host started"
	"OBS too old|32.2.2|system 32.2.2|0|0|0|setup build;build build;demo host started"
	"demo host build fails|32.2.2|system 32.2.2|0|1|error|setup build;build build"
)

for entry in "${cases[@]}"; do
	IFS='|' read -r name obs sdk setup_status build_status expected_exit expected_log <<<"$entry"
	rm -rf "$tree/build" "$work/home" "$work/log"
	mkdir -p "$work/home"
	: >"$work/log"
	status=0
	env PATH="$work/bin:$PATH" HOME="$work/home" DISPLAY=:99 STUB_LOG="$work/log" STUB_OBS_VERSION="$obs" \
		STUB_SDK_MODE="${sdk% *}" STUB_SDK_VERSION="${sdk#* }" STUB_SETUP_STATUS="$setup_status" \
		STUB_BUILD_STATUS="$build_status" bash "$tree/scripts/run-host.sh" >"$work/output" 2>&1 || status=$?
	log=$(paste -sd ';' "$work/log")
	ok=1
	if [ "$expected_exit" = error ]; then
		[ "$status" -ne 0 ] || ok=0
	else
		[ "$status" -eq "$expected_exit" ] || ok=0
	fi
	[ "$log" = "$expected_log" ] || ok=0
	if [ "$expected_log" != "${expected_log%obs started}" ] &&
		! [ -f "$work/home/.config/obs-studio/plugins/vantelo/bin/64bit/vantelo.so" ]; then
		echo "  the plug-in was not installed before OBS started"
		ok=0
	fi
	if [ $ok -eq 1 ]; then
		echo "ok: $name"
	else
		echo "FAILED: $name: exit $status (expected $expected_exit), steps '$log' (expected '$expected_log')"
		sed 's/^/  | /' "$work/output"
		failures=$((failures + 1))
	fi
done

[ $failures -eq 0 ] || {
	echo "$failures case(s) failed"
	exit 1
}
