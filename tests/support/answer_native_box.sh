#!/usr/bin/env bash
# Answers the native box of the test process that started this script:
#   answer_native_box.sh <title> <seconds>
# Waits for a viewable dialog window named <title> on $DISPLAY and presses
# Return in it, again while it stays (on a loaded machine the box can be
# mapped before it listens to keys, and a Return sent then is lost). Prints
# "dialog <id>" when the box shows, "pressed" for each press taken and "gone"
# once it has gone. After <seconds> it gives up and kills the other children
# of its parent, the box among them (SDL shows it from a forked child), so
# that the test fails rather than waiting on the box for ever.
set -u
title=$1 seconds=$2
deadline=$((SECONDS + seconds))

give_up() {
	echo "$1"
	local pid
	for pid in $(cat /proc/"$PPID"/task/*/children 2>/dev/null); do
		[ "$pid" = $$ ] || kill -KILL "$pid" 2>/dev/null
	done
	exit 1
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# A top-level window that is a dialog named <title> and shows.
is_the_box() {
	local props
	props=$(xprop -id "$1" _NET_WM_NAME _NET_WM_WINDOW_TYPE 2>/dev/null) &&
		grep -Fxq "_NET_WM_NAME(UTF8_STRING) = \"$title\"" <<<"$props" &&
		grep -Fxq "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG" <<<"$props" && viewable "$1"
}

box=
until [ -n "$box" ]; do
	[ "$SECONDS" -lt "$deadline" ] || give_up "no dialog named $title showed within ${seconds} s"
	for w in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
		is_the_box "$w" && box=$w
	done
	[ -n "$box" ] || sleep 0.02
done
echo "dialog $box"
while viewable "$box"; do
	[ "$SECONDS" -lt "$deadline" ] || give_up "the box stayed for ${seconds} s"
	# A press that comes as the box goes fails, which is no fault of the box.
	timeout 20 xdotool key --window "$box" Return && echo pressed
	for _ in {1..100}; do
		viewable "$box" || break
		sleep 0.02
	done
done
echo gone
