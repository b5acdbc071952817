#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread-heavy tests under ThreadSanitizer, and
# the tests that need a build without sanitizers, then the fuzz targets. Build
# trees go to build/; each build makes only what its run executes, and the
# trees after the first build while its tests run. Before anything is built,
# the machine is checked for every tool the tests start and for the X core
# font SDL's message box needs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# Jobs of each build and test run: one a core (nproc follows taskset), or
# AVIOREL_JOBS on a machine shared with other work.
jobs=${AVIOREL_JOBS:-$(nproc)}
cd "$root"

configure() { # <dir> <sanitizer> [extra cmake args]
	local dir=$1 san=$2
	shift 2
	cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAVIOREL_SANITIZE="$san" "$@" >/dev/null
}
build() { # <dir> [target...]; no target: everything
	local dir=$1
	shift
	cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
}

# Tests run without a display, except those labelled xvfb: those run in a
# virtual X server with Mesa's software renderer (each bounded by timeout -s
# KILL, see tests/CMakeLists.txt). No GL test runs under ThreadSanitizer.
unset DISPLAY
# -noreset: an X server resets when its last client leaves, and a client
# connecting meanwhile is refused ("unable to open display"); with tests
# starting and ending side by side, that moment comes now and then.
gl_run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" env LIBGL_ALWAYS_SOFTWARE=1 SDL_NO_SIGNAL_HANDLERS=1)

# What the tests start (the build tools, the servers, the X server and its
# tools, the tracers and archivers), and the X core font SDL's message box
# draws with: without one, SDL answers "No message system available".
tools_needed=(cmake ninja c++ clang clang++ clang-format python3 nginx xvfb-run Xvfb xauth xdotool xlsfonts xprop xwininfo
	strace zip openssl md5sum cmp diff timeout setarch unshare nsenter)
box_font='-*-*-medium-r-normal--*-120-*-*-*-*-*-*'
check_machine() {
	local missing=() tool
	for tool in "${tools_needed[@]}"; do
		command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || [ -x "/sbin/$tool" ] || missing+=("$tool")
	done
	if [ ${#missing[@]} -gt 0 ]; then
		echo "run_tests.sh: not installed, and the tests start them: ${missing[*]} (.ci/run installs them)" >&2
		exit 1
	fi
	if ! python3 -c 'import http.server, ssl, zipfile' 2>/dev/null; then
		echo "run_tests.sh: python3 lacks a module the tests' servers and scripts use (http.server, ssl, zipfile)" >&2
		exit 1
	fi
	if [ -z "$("${gl_run[@]}" xlsfonts -fn "$box_font" 2>/dev/null)" ]; then
		echo "run_tests.sh: the X server has no core font $box_font, which SDL's message box needs" \
			"(.ci/run installs xfonts-base)" >&2
		exit 1
	fi
}

echo "== What the tests need"
check_machine

echo "== Formatting (.clang-format)"
# Every C and C++ file as the formatter writes it; "clang-format -i FILE"
# mends one it names.
find source_code tests bench tools -name '*.c' -o -name '*.cpp' -o -name '*.h' | sort |
	xargs clang-format --dry-run --Werror

echo "== Includes against the layer order"
python3 tools/check_layers.py

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build/asan address -DAVIOREL_BENCH=OFF
build build/asan

# The other trees build while the tests below run, at the lowest priority: a
# test that waits (on its servers, on X, on a program it started) leaves its
# core idle, and the build takes only such idle time. Its output is shown
# when its trees are needed; a test run that fails stops it.
later_builds() {
	configure build/tsan thread -DAVIOREL_BENCH=OFF
	build build/tsan aviorel_tests_tsan
	configure build/plain "" -DAVIOREL_BENCH=OFF
	build build/plain aviorel_tests_plain
	CC=clang CXX=clang++ configure build/fuzz address -DAVIOREL_FUZZ=ON -DAVIOREL_BENCH=OFF
	build build/fuzz "${fuzz_targets[@]/#/fuzz_}"
}
fuzz_targets=(directory server_list translation png bmp dds textedit)
later_log=build/later_builds.log
mkdir -p build
set -m # its own process group, so that the trap below ends the whole build
nice -n 19 bash -c "set -euo pipefail; jobs=$jobs; $(declare -f configure build later_builds);
	fuzz_targets=(${fuzz_targets[*]}); later_builds" >"$later_log" 2>&1 &
later_pid=$!
set +m
trap 'kill -- -"$later_pid" 2>/dev/null || true' EXIT

ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600 -LE xvfb
"${gl_run[@]}" ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600 -L xvfb

echo "== Builds of the ThreadSanitizer, plain and fuzz trees (started with the tests above)"
later_status=0
wait "$later_pid" || later_status=$?
trap - EXIT
cat "$later_log"
if [ "$later_status" -ne 0 ]; then
	echo "run_tests.sh: building the ThreadSanitizer, plain or fuzz tree failed (status $later_status)" >&2
	exit "$later_status"
fi

echo "== ThreadSanitizer (tests labelled tsan)"
# ThreadSanitizer needs a fixed address-space layout on kernels with wide ASLR.
setarch "$(uname -m)" -R ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L tsan -LE xvfb --timeout 600

echo "== Without sanitizers (tests labelled plain)"
ctest --test-dir build/plain --output-on-failure -j "$jobs" -L plain -LE xvfb --timeout 600

echo "== Fuzz targets (clang, libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer, about 30 s each)"
# New inputs go to build/fuzz/corpus/; a crash leaves its input in build/fuzz/
# as crash-* and fails the run. Every such input becomes a unit test. The
# targets run $jobs at a time, one core each; each one's output follows
# when it ends.
fuzz() { # <name>
	local name=$1 dict=tests/fuzz/fuzz.dict
	case $name in png | bmp | dds) dict=tests/fuzz/image.dict ;; esac
	mkdir -p "build/fuzz/corpus/$name"
	"build/fuzz/tests/fuzz/fuzz_$name" -max_total_time=30 -print_final_stats=1 -dict=$dict \
		-artifact_prefix=build/fuzz/ "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name"
}
fuzz_failed=()
for ((i = 0; i < ${#fuzz_targets[@]}; i += jobs)); do
	batch=("${fuzz_targets[@]:i:jobs}")
	pids=()
	for name in "${batch[@]}"; do
		fuzz "$name" >"build/fuzz/$name.log" 2>&1 &
		pids+=($!)
	done
	for j in "${!batch[@]}"; do
		status=0
		wait "${pids[$j]}" || status=$?
		echo "-- fuzz_${batch[$j]} (status $status)"
		cat "build/fuzz/${batch[$j]}.log"
		[ "$status" -eq 0 ] || fuzz_failed+=("fuzz_${batch[$j]}")
	done
done
if [ ${#fuzz_failed[@]} -gt 0 ]; then
	echo "run_tests.sh: failed: ${fuzz_failed[*]} (its input is in build/fuzz/)" >&2
	exit 1
fi
