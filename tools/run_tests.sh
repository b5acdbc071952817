#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread-heavy tests under ThreadSanitizer, and
# the tests that need a build without sanitizers. Build trees go to build/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cd "$root"

configure_and_build() { # <dir> <sanitizer> [extra cmake args]
	local dir=$1 san=$2
	shift 2
	cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAVIOREL_SANITIZE="$san" "$@" >/dev/null
	cmake --build "$dir" -j "$jobs"
}

echo "== Includes against the layer order"
python3 tools/check_layers.py

# Tests run without a display, except those labelled xvfb: those run in a
# virtual X server with Mesa's software renderer (each bounded by timeout -s
# KILL, see tests/CMakeLists.txt). No GL test runs under ThreadSanitizer.
unset DISPLAY
gl_run=(xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 SDL_NO_SIGNAL_HANDLERS=1)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build build/asan address -DAVIOREL_BENCH=OFF
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600 -LE xvfb
"${gl_run[@]}" ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600 -L xvfb

echo "== ThreadSanitizer (tests labelled tsan)"
configure_and_build build/tsan thread -DAVIOREL_BENCH=OFF
# ThreadSanitizer needs a fixed address-space layout on kernels with wide ASLR.
setarch "$(uname -m)" -R ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L tsan -LE xvfb --timeout 600

echo "== Without sanitizers (tests labelled plain)"
configure_and_build build/plain ""
ctest --test-dir build/plain --output-on-failure -j "$jobs" -L plain -LE xvfb --timeout 600

echo "== Fuzz targets (clang, libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer, about 30 s each)"
# New inputs go to build/fuzz/corpus/; a crash leaves its input in build/fuzz/
# as crash-* and fails the run. Every such input becomes a unit test.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAVIOREL_SANITIZE=address \
	-DAVIOREL_FUZZ=ON -DAVIOREL_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_directory fuzz_server_list fuzz_translation fuzz_png fuzz_bmp fuzz_dds \
	fuzz_textedit
for name in directory server_list translation png bmp dds textedit; do
	dict=tests/fuzz/fuzz.dict
	case $name in png | bmp | dds) dict=tests/fuzz/image.dict ;; esac
	mkdir -p "build/fuzz/corpus/$name"
	"build/fuzz/tests/fuzz/fuzz_$name" -max_total_time=30 -print_final_stats=1 -dict=$dict \
		-artifact_prefix=build/fuzz/ "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name"
done
