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
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LIBGL_ALWAYS_SOFTWARE=1 SDL_NO_SIGNAL_HANDLERS=1
# llvmpipe rasterises on the test's own thread: its worker threads, still
# running when LeakSanitizer stops the process at exit, now and then crash
# LeakSanitizer's tracer ("Tracer caught signal 11").
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# LeakSanitizer's own tracer crashes now and then while it stops the
# process's threads at exit ("Tracer caught signal 11": it reads the thread
# data of a GL driver library already unloaded). That says nothing of the test:
# it runs once more, and when the tracer crashes again, a third time without
# the leak check, which cannot run in that process. Any other failure stands.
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
