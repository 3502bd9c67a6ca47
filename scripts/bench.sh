#!/usr/bin/env bash
# Builds and runs the benchmarks of the scene grid, then writes the table of
# results and the plot of refresh cost against the number of scenes.
# Usage: scripts/bench.sh [BUILD_DIR] [extra vantelo_bench arguments...]
# Results: BUILD_DIR/bench/results.json (Google Benchmark's JSON),
# BUILD_DIR/bench/results.md (the table), BUILD_DIR/bench/refresh-cost.png.
#
# With --real-obs first: the frame cost of the panel in the real OBS Studio
# (the real-OBS test's cached root, as root or through sudo), beside the host's
# own list, studio mode and Multiview, under X11 or, with --wayland among the
# extra arguments, under Wayland. A run without a figure its state gives fails.
# Usage: scripts/bench.sh --real-obs [BUILD_DIR] [extra bench_real_obs.py arguments...]
# Results: BUILD_DIR/bench/real-obs/results.json, results.md, frame-cost.png
# (real-obs-wayland/ under Wayland).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
real_obs=false
if [ "${1:-}" = --real-obs ]; then
	real_obs=true
	shift
fi
build=${1:-"$root/build"}
shift || true
export CCACHE_BASEDIR="$root"

"$root/scripts/setup.sh" "$build"
# The plot is drawn with Debian's matplotlib.
# Debian's own Python, which Debian's matplotlib belongs to.
python=/usr/bin/python3
if ! "$python" -c 'import matplotlib' 2>/dev/null; then
	sudo_cmd=()
	[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
	export DEBIAN_FRONTEND=noninteractive
	"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-matplotlib >/dev/null ||
		{ "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-matplotlib >/dev/null; }
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if $real_obs; then
	cmake --build "$build" -j "$(nproc)" --target vantelo vantelo_version_preload
	out="$build/bench/real-obs"
	for arg in "$@"; do
		[ "$arg" != --wayland ] || out="$build/bench/real-obs-wayland"
	done
	mkdir -p "$out"
	sudo_cmd=()
	[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -E)
	echo "bench: the real OBS Studio, every state in turn (the progress goes to $out/log.txt)"
	"${sudo_cmd[@]}" "$python" "$root/tests/real_obs/bench_real_obs.py" --module "$build/src/vantelo.so" \
		--data "$root/data" --preload "$build/tests/real_obs/version-preload.so" \
		--make-root "$root/tests/real_obs/make-root.sh" --out "$out" "$@" >"$out/log.txt" 2>&1 ||
		{
			tail -n 30 "$out/log.txt" >&2
			exit 1
		}
	# The report ends with status 1 when a goal whose states were run lacks a figure.
	status=0
	"$python" "$root/tests/real_obs/bench_report.py" "$out/results.json" "$out/frame-cost.png" >"$out/results.md" ||
		status=$?
	echo "bench: table in $out/results.md, plot in $out/frame-cost.png"
	exit $status
fi

cmake --build "$build" -j "$(nproc)" --target vantelo_bench

out="$build/bench"
echo "bench: running (the host's log goes to $out/log.txt)"
# A case that could not take its figure fails the run; the table still shows the others.
status=0
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$out/vantelo_bench" --benchmark_out="$out/results.json" \
	--benchmark_out_format=json "$@" 2>"$out/log.txt" || status=$?
"$python" "$root/bench/report.py" "$out/results.json" "$out/refresh-cost.png" >"$out/results.md"
echo "bench: table in $out/results.md, plot in $out/refresh-cost.png"
exit $status
