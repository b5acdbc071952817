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
# leak check's tracer faults on it at exit ("Tracer caught signal 11"). Not
# tracking those blocks can only add leak reports (their pointers stop being
# roots), never hide one. Programs the tests start inherit this.
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0:intercept_tls_get_addr=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LIBGL_ALWAYS_SOFTWARE=1 SDL_NO_SIGNAL_HANDLERS=1
# llvmpipe rasterises on the test's own thread: fewer threads for the leak
# check to stop at exit.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# A test runs once: whatever ends it, its status stands. A crash of the leak
# check's own tracer at exit is named as such, so that it is not taken for
# the test's.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
timeout -s KILL "$seconds" "${args[@]}" 2>"$errors"
status=$?
cat "$errors" >&2
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$errors"; then
	echo "gl_test_run.sh: LeakSanitizer's own tracer crashed at exit, so the leak check did not run" \
		"(intercept_tls_get_addr=0, set here, is against its known cause)" >&2
fi
exit "$status"
