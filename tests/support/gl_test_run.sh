#!/usr/bin/env bash
# Runs a GL test executable (CTest puts this in front of every xvfb-labelled
# test and of its test listing):
#   gl_test_run.sh <kill-after-seconds> <lsan-suppressions> <executable> [args...]
# Arguments --env=VAR=value are taken out and exported first (the Mesa
# override runs). The test runs with Mesa's software renderer, SDL's signal
# handlers off, llvmpipe on one thread and the driver/X/SDL leak suppressions, and is killed with
# SIGKILL after the given time, so a test stuck in the driver or X cannot hang
# the run.
set -u
seconds=$1 suppressions=$2
shift 2
args=()
for a in "$@"; do
	case $a in
	--env=*) export "${a#--env=}" ;;
	*) args+=("$a") ;;
	esac
done
# intercept_tls_get_addr=0: the sanitizer's bookkeeping of dynamic TLS guesses
# a block's bounds from a header that glibc no longer writes; when a GL driver
# library's block lands 16 bytes into a page, the guess reads garbage and the
# leak check's tracer faults on it at exit ("Tracer caught signal 11", now and
# then, more often under load). Not tracking those blocks can only add leak
# reports (their pointers stop being roots), never hide one. Programs the
# tests start inherit this.
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0:intercept_tls_get_addr=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LIBGL_ALWAYS_SOFTWARE=1 SDL_NO_SIGNAL_HANDLERS=1
# llvmpipe rasterises on the test's own thread: fewer threads for the leak
# check to stop at exit.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# Should the leak check's tracer still crash at exit, that says nothing of the
# test: it runs once more, and when the tracer crashes again, a third time
# without the leak check. Any other failure stands.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
run() {
	timeout -s KILL "$seconds" "${args[@]}" 2>"$errors"
	status=$?
	cat "$errors" >&2
}
tracer_crashed() { [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$errors"; }
run
if tracer_crashed; then
	echo "gl_test_run.sh: LeakSanitizer's tracer crashed; running the test once more" >&2
	run
fi
if tracer_crashed; then
	echo "gl_test_run.sh: LeakSanitizer's tracer crashed again; running the test without the leak check" >&2
	ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" run
fi
exit "$status"
