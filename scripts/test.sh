#!/usr/bin/env bash
# Set-up, configure, build and run every test suite; fails if any suite fails.
#
# Usage: scripts/test.sh [BUILD_DIR]       (default: build)
#
# Suites, each in a build folder of its own beside BUILD_DIR:
#   plain   BUILD_DIR          every test, the real-libobs and real-OBS ones included
#   asan    BUILD_DIR-asan     AddressSanitizer + UndefinedBehaviorSanitizer, leaks checked
#   tsan    BUILD_DIR-tsan     ThreadSanitizer
#   fuzz    BUILD_DIR-fuzz     the collection-loading fuzz target, a short run (clang, libFuzzer)
# The sanitizer suites leave out the tests against the genuine host libraries
# (labels real-libobs and real-obs), which are not built with the sanitizers.
#
# Environment:
#   VANTELO_SUITES        the suites to run (default: "plain asan tsan fuzz")
#   VANTELO_JOBS          parallel build and test jobs (default: nproc)
#   VANTELO_RANDOM_STEPS  steps of the randomized run in each suite (default: its own short run)
#   VANTELO_FUZZ_SECONDS  length of the short fuzz run (default: 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
suites=${VANTELO_SUITES:-"plain asan tsan fuzz"}
jobs=${VANTELO_JOBS:-$(nproc)}
# Paths relative to the source tree let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$root"

"$root/scripts/setup.sh" "$build"

host_only_labels='real-libobs|real-obs'
failed=()
summary=()

# failed_tests DIR: the tests this suite's ctest run failed, for the summary
# at the end (in a long log a failure is otherwise far above it).
failed_tests() {
	local log=$1/Testing/Temporary/LastTestsFailed.log
	[ -f "$log" ] || {
		printf '; configure or build failed'
		return 0
	}
	printf '; failed: %s' "$(cut -d: -f2- "$log" | paste -sd ' ')"
}

# run_suite NAME TITLE DIR CTEST_ARGS CMAKE_ARGS...
run_suite() {
	local name=$1 title=$2 dir=$3 ctest_args=$4
	shift 4
	local start=$SECONDS status=0
	echo
	echo "==== Suite $name: $title ($dir) ===="
	[ "$dir" = "$build" ] || "$root/scripts/setup.sh" "$dir" >/dev/null
	rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
	{
		cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
			cmake --build "$dir" -j "$jobs" &&
			(cd "$dir" && eval "ctest --output-on-failure -j $jobs --timeout 900 $ctest_args")
	} || status=$?
	local took=$((SECONDS - start))
	if [ $status -eq 0 ]; then
		summary+=("$(printf '%-6s passed  %4d s  %s' "$name" "$took" "$title")")
	else
		summary+=("$(printf '%-6s FAILED  %4d s  %s%s' "$name" "$took" "$title" "$(failed_tests "$dir")")")
		failed+=("$name")
	fi
	echo "==== Suite $name: $([ $status -eq 0 ] && echo passed || echo FAILED) in ${took} s ===="
}

for suite in $suites; do
	case $suite in
	plain) run_suite plain "plain build, every test" "$build" "" ;;
	asan)
		run_suite asan "AddressSanitizer + UndefinedBehaviorSanitizer" "$build-asan" "-LE '$host_only_labels'" \
			-DVANTELO_SANITIZE=address
		;;
	tsan)
		run_suite tsan "ThreadSanitizer" "$build-tsan" "-LE '$host_only_labels'" -DVANTELO_SANITIZE=thread
		;;
	fuzz)
		run_suite fuzz "libFuzzer on scene-collection loading, short run" "$build-fuzz" "-L fuzz" \
			-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTELO_SANITIZE=address \
			-DVANTELO_TESTS=OFF -DVANTELO_FUZZ=ON -DVANTELO_FUZZ_SECONDS="${VANTELO_FUZZ_SECONDS:-60}"
		;;
	*)
		echo "test: unknown suite '$suite'" >&2
		failed+=("$suite")
		;;
	esac
done

echo
echo "==== Summary ===="
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
	echo "Failed suites: ${failed[*]}"
	exit 1
fi
echo "All suites passed."
