#!/usr/bin/env bash
# Set-up, configure, build and run every test suite; fails if any suite fails.
#
# Usage: scripts/test.sh [BUILD_DIR]       (default: build)
#
# Suites, in three build folders beside BUILD_DIR:
#   plain   BUILD_DIR          the plain build's tests in the host stand-in
#   real    BUILD_DIR          the plain build's tests against the genuine host
#                              libraries: the real libobs and the real OBS Studio
#   asan    BUILD_DIR-asan     AddressSanitizer + UndefinedBehaviorSanitizer,
#                              leaks checked (clang, with libFuzzer's coverage)
#   fuzz    BUILD_DIR-asan     the collection-loading fuzz target, a short run
#   tsan    BUILD_DIR-tsan     ThreadSanitizer
# The sanitizer suites leave out the tests against the genuine host libraries,
# which are not built with the sanitizers.
#
# The real-host tests spend most of their time waiting on a host that renders
# in software. They start as soon as what they run is built and go on beside
# the rest, which runs at the lowest CPU priority so that the real host keeps
# the processor it needs.
#
# Environment:
#   VANTELO_SUITES        the suites to run (default: "plain real asan fuzz tsan")
#   VANTELO_JOBS          parallel build and test jobs (default: nproc)
#   VANTELO_RANDOM_STEPS  steps of the randomized run in each suite (default: its own short run)
#   VANTELO_FUZZ_SECONDS  length of the short fuzz run (default: 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
suites=" ${VANTELO_SUITES:-plain real asan fuzz tsan} "
jobs=${VANTELO_JOBS:-$(nproc)}
# Paths relative to the source tree let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$root"
all_start=$SECONDS

for name in $suites; do
	case $name in plain | real | asan | fuzz | tsan) ;; *)
		echo "test: unknown suite '$name'" >&2
		exit 2
		;;
	esac
done
wants() { [[ $suites == *" $1 "* ]]; }

"$root/scripts/setup.sh" "$build"
build=$(cd "$build" && pwd)
results="$build/suite-results"
rm -rf "$results"
mkdir -p "$results"

host_only_labels='real-libobs|real-obs'
asan_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTELO_SANITIZE=address -DVANTELO_FUZZ=ON
	-DVANTELO_FUZZ_SECONDS="${VANTELO_FUZZ_SECONDS:-60}")
tsan_args=(-DVANTELO_SANITIZE=thread)

# record NAME TITLE SECONDS: one suite's line of the summary from its status
# and log, with its failed tests (in a long log a failure is far above the
# summary), and its tests' times for the list of the slowest.
record() {
	local name=$1 title=$2 took=$3 log="$results/$1.log" status failures
	status=$(cat "$results/$name.status" 2>/dev/null || echo 1)
	if [ "$status" -eq 0 ]; then
		printf '%-6s passed  %4d s  %s\n' "$name" "$took" "$title" >"$results/$name.summary"
	else
		failures=$(sed -n '/^The following tests FAILED:/,/^Errors while running/s/^[[:space:]]*[0-9]* - //p' \
			"$log" | paste -sd ' ')
		printf '%-6s FAILED  %4d s  %s; %s\n' "$name" "$took" "$title" \
			"${failures:+failed: }${failures:-configure or build failed}" >"$results/$name.summary"
	fi
	sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
		sed "s/\$/ ($name)/" >"$results/$name.times"
}

# run_suite NAME TITLE COMMAND...: one suite's configure, build and tests, its
# output on the terminal and in its log.
run_suite() {
	local name=$1 title=$2 start=$SECONDS
	shift 2
	echo
	echo "==== Suite $name: $title ===="
	{
		local status=0
		"$@" 2>&1 || status=$?
		echo $status >"$results/$name.status"
	} | tee "$results/$name.log"
	record "$name" "$title" $((SECONDS - start))
	echo "==== Suite $name: $(suite_result "$name") in $((SECONDS - start)) s ===="
}

# start_suite NAME TITLE COMMAND...: the same, beside the work that follows;
# its output is shown once finish_suite has waited for it.
start_suite() {
	local name=$1 title=$2
	shift 2
	echo
	echo "==== Suite $name: $title: runs beside the rest; its output follows when it ends ===="
	(
		start=$SECONDS status=0
		"$@" >"$results/$name.log" 2>&1 || status=$?
		echo $status >"$results/$name.status"
		record "$name" "$title" $((SECONDS - start))
	) &
	echo $! >"$results/$name.pid"
}

finish_suite() {
	local name=$1
	[ -f "$results/$name.pid" ] || return 0
	wait "$(cat "$results/$name.pid")" || true
	echo
	echo "==== Suite $name (ran beside the rest) ===="
	cat "$results/$name.log"
	echo "==== Suite $name: $(suite_result "$name") ===="
}

suite_result() { grep -q ' passed ' "$results/$1.summary" 2>/dev/null && echo passed || echo FAILED; }

configure() {
	local dir=$1
	shift
	[ "$dir" = "$build" ] || "$root/scripts/setup.sh" "$dir" >/dev/null
	cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# tests DIR CTEST_ARGS...: ctest in DIR, where it also keeps its records.
tests() {
	local dir=$1
	shift
	(cd "$dir" && ctest --output-on-failure --timeout 900 "$@")
}

build_and_test() {
	local dir=$1
	shift
	cmake --build "$dir" -j "$jobs" && tests "$dir" -j "$jobs" "$@"
}

# --- The genuine host first, beside everything else ---------------------------
configure "$build"
if wants real; then
	# The real host's root is made once per cache, mostly downloading and
	# unpacking: beside the build rather than in the first test's time.
	"$root/tests/real_obs/make-root.sh" >/dev/null 2>"$results/make-root.log" &
	if cmake --build "$build" -j "$jobs" --target vantelo_real_host_programs; then
		# In the tests' own folder, so that its ctest records stay apart from the plain suite's.
		start_suite real "the real libobs and the real OBS Studio, X11 and Wayland" \
			tests "$build/tests" -L "$host_only_labels"
	else
		echo 1 >"$results/real.status"
		: >"$results/real.log"
		record real "the real libobs and the real OBS Studio" 0
	fi
	# Everything this script starts from here on yields the processor to the real host.
	renice -n 19 -p $$ >/dev/null
fi

# --- Everything else ------------------------------------------------------------
asan_suite() {
	configure "$build-asan" "${asan_args[@]}" && build_and_test "$build-asan" -LE "$host_only_labels|fuzz"
}
tsan_suite() {
	configure "$build-tsan" "${tsan_args[@]}" && build_and_test "$build-tsan" -LE "$host_only_labels"
}
fuzz_build() {
	configure "$build-asan" "${asan_args[@]}" && cmake --build "$build-asan" -j "$jobs" --target collection_fuzzer
}

if wants plain; then
	run_suite plain "plain build, the host stand-in" build_and_test "$build" -LE "$host_only_labels"
fi
if wants asan; then
	run_suite asan "AddressSanitizer + UndefinedBehaviorSanitizer (clang)" asan_suite
fi
if wants fuzz; then
	# One core's work: beside the thread-sanitizer build.
	if fuzz_build; then
		start_suite fuzz "libFuzzer on scene-collection loading, short run" tests "$build-asan" -L fuzz
	else
		echo 1 >"$results/fuzz.status"
		: >"$results/fuzz.log"
		record fuzz "libFuzzer on scene-collection loading" 0
	fi
fi
if wants tsan; then
	run_suite tsan "ThreadSanitizer" tsan_suite
fi
finish_suite fuzz
finish_suite real

echo
echo "==== Slowest tests ===="
# awk rather than head: head's early exit would fail the pipe.
cat "$results"/*.times 2>/dev/null | sort -rn | awk 'NR <= 10 { printf "%8.1f s  %s %s\n", $1, $2, $3 }'
echo
echo "==== Summary: $((SECONDS - all_start)) s in all ===="
failed=()
for name in real plain asan fuzz tsan; do
	[ -f "$results/$name.summary" ] || continue
	cat "$results/$name.summary"
	[ "$(suite_result "$name")" = passed ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
	echo "Failed suites: ${failed[*]}"
	exit 1
fi
echo "All suites passed."
