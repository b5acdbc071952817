#!/usr/bin/env bash
# The installer's main job on this machine: builds the program, generates a
# sample release, serves it from nginx on 127.0.0.1 and starts the installer
# wizard against it ("--lookup_host").
#
#   tools/demo.sh [--wizard=update|full|scenery] [--headless] [FOLDER]
#
# The sample release carries global scenery over six tiles of the world map
# (three of them in the default regions a new copy takes) and a stub
# launcher, so that "Run Aviorel Now" works on any copy made from it.
#
# FOLDER (default ./demo/) is the demo's own: made when missing, or an empty
# folder; one that holds anything else the demo did not make (it carries no
# ".aviorel-demo" file of this user's) is refused, since a run replaces its
# folders, and so is one with a link where the demo writes (config/, log.txt,
# walk-output.txt): the demo never writes through a link it did not make. It
# receives:
#   Aviorel 10/   an installed copy of an older release (the copy the update
#                 and scenery wizards work on; the full install offers to add
#                 a second copy beside it), without scenery
#   Desktop/, config/   the run's Desktop and XDG_CONFIG_HOME: the installer's
#                 preference file and its list of installed copies stay here
#   log.txt       the installer's log
#   screens/      (without a display) one screenshot per page, NN-Title.png
#   walk-output.txt   (without a display) what the walk printed
#
# With a display the wizard opens in a window for you to click through.
# Without one (or with --headless) it runs under xvfb-run and walks the wizard
# by a playback file: on every page it prints the page's state line, takes a
# screenshot and, once the page is ready, goes on (Next, else the first
# choice), until a page's Next reads Quit. The full walk installs a second
# copy in Desktop/ with one more tile than the default regions give, and ends
# with "Run Aviorel Now" on it; the scenery walk adds two tiles to the copy.
# The walk is made of the tests' walk files in tests/data/walks/; a walk of
# your own: DEMO_WALK=FILE tools/demo.sh --headless.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
wizard=update
headless=0
folder=demo
for a in "$@"; do
	case $a in
	--wizard=*) wizard=${a#--wizard=} ;;
	--headless) headless=1 ;;
	-h | --help)
		sed -n '2,/^set -e/{/^set -e/d;s/^# \{0,1\}//;p}' "$0"
		exit 0
		;;
	-*)
		echo "demo: unknown option $a (see --help)" >&2
		exit 2
		;;
	*) folder=$a ;;
	esac
done
case $wizard in update | full | scenery) ;; *)
	echo "--wizard is update, full or scenery" >&2
	exit 2
	;;
esac
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then headless=1; fi

demo=$(realpath -m -- "$folder")
# A run replaces the folders it lays out inside FOLDER: only in a folder the
# demo made (its marker file says so) or an empty one, never in a folder of
# the user's.
marker=.aviorel-demo
refuse() {
	echo "demo: $folder $1; the demo works only in a folder of its own (new, empty, or made by an earlier demo). Give another folder." >&2
	exit 2
}
if [ -e "$demo" ] || [ -L "$demo" ]; then
	[ -d "$demo" ] || refuse "is not a folder"
	entries=$(ls -A -- "$demo" 2>/dev/null) || refuse "cannot be read"
	if [ -n "$entries" ]; then
		# The marker the demo wrote: a plain file of this user's, never a
		# link, a folder or another user's file.
		if [ ! -e "$demo/$marker" ] && [ ! -L "$demo/$marker" ]; then
			refuse "holds files the demo did not make (it has no $marker)"
		elif [ -L "$demo/$marker" ] || [ ! -f "$demo/$marker" ] || [ ! -O "$demo/$marker" ]; then
			refuse "holds files the demo did not make (its $marker is a link, no plain file or another user's)"
		fi
		# What the demo writes in place holds no link: it makes none there.
		# (The folders it replaces whole go with any link in them, never
		# through it.)
		in_place=()
		for p in config log.txt walk-output.txt; do
			if [ -e "$demo/$p" ] || [ -L "$demo/$p" ]; then in_place+=("$p"); fi
		done
		if [ ${#in_place[@]} -gt 0 ]; then
			link=$(cd "$demo" && find "${in_place[@]}" -type l -printf '%p (to %l)' -quit) || refuse "cannot be read"
			[ -z "$link" ] || refuse "holds a link the demo did not make: $link, where the demo writes"
		fi
	fi
fi
build=$root/build/demo
copy="$demo/Aviorel 10"
mkdir -p "$demo"
[ -f "$demo/$marker" ] || echo "Made by tools/demo.sh, which replaces what it made here on every run." >"$demo/$marker"
work=$(mktemp -d "${TMPDIR:-/tmp}/aviorel-demo-XXXXXX")
pids=()
cleanup() {
	for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

echo "== Building the installer (Release, $build)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAVIOREL_TESTS=OFF -DAVIOREL_BENCH=OFF >/dev/null
cmake --build "$build" --target aviorel_installer -j3 >/dev/null

echo "== Generating a sample release (80 files, scenery over 6 tiles, a launcher)"
rm -rf "$demo/release"
python3 "$root/tools/make_release.py" "$demo/release" --files 80 --total-mb 8 --scenery --launcher >/dev/null
echo "   $(du -sm "$demo/release/tree" | cut -f1) MB of product files"

echo "== Serving it from nginx on 127.0.0.1"
port=
for _ in 1 2 3 4 5; do
	rm -f "$work/nginx/error.log" "$work/nginx/port"
	python3 "$root/tools/nginx_serve.py" run "$work/nginx" "$demo/release/www" >/dev/null 2>&1 &
	pids+=($!)
	if port=$(python3 "$root/tools/nginx_serve.py" ready "$work/nginx" 2>/dev/null); then break; fi
	port=
done
if [ -z "$port" ]; then
	echo "nginx did not start: $(cat "$work/nginx/error.log" 2>/dev/null)" >&2
	exit 1
fi
# The server list names the download server with this run's port.
for f in "$demo/release/www/_lookup_10_/"server_list_*.txt; do
	sed -i "s/^SERVER 127\.0\.0\.1\$/SERVER 127.0.0.1:$port/" "$f"
done
echo "   lookup service and download server: http://127.0.0.1:$port/"

echo "== Laying out an installed copy of the older release in $copy/"
rm -rf "$copy"
mkdir -p "$copy"
cp -a "$demo/release/old/." "$copy/"

# The run's own folders: Desktop and the preference folder inside FOLDER.
# The Desktop starts empty, so the full wizard's new copy goes where it went
# the first time.
rm -rf "$demo/Desktop"
mkdir -p "$demo/Desktop" "$demo/config/Aviorel"
# Files written anew, never in place: another name of one (a hard link)
# keeps what it holds.
rm -f "$demo/config/user-dirs.dirs" "$demo/config/Aviorel/aviorel_install_10.txt" "$demo/log.txt" \
	"$demo/walk-output.txt"
printf 'XDG_DESKTOP_DIR="%s"\n' "$demo/Desktop" >"$demo/config/user-dirs.dirs"
printf '%s\n' "$copy/" >"$demo/config/Aviorel/aviorel_install_10.txt"
export XDG_CONFIG_HOME=$demo/config

args=(--lookup_host="127.0.0.1:$port" --log_path="$demo/log.txt")
case $wizard in
update) args=(-path "$copy/" "${args[@]}") ;;
scenery) args=(-path "SCN$copy/" "${args[@]}") ;;
full) ;;
esac

if [ "$headless" = 0 ]; then
	echo "== Starting the $wizard wizard in a window (log: $demo/log.txt)"
	"$build/aviorel_installer" "${args[@]}"
	exit 0
fi

# The walk: on each new page print its state and take its screenshot, then
# advance when it is ready: Next, or the first choice where Next is off (on a
# last page the Next position reads Quit, which ends the run); a page that
# works and goes on by itself (checksums, downloads) is not clicked. The walk
# is made of the files in tests/data/walks/, the tests' own walks, one after
# another (each file says what it does; the record types are those of
# source_code/app/Installer-f/wizard_playback.h). Every state line in them
# has its screenshot, named below after the state's page. The pieces:
#   update   to_the_end
#   full     full_welcome_second_copy (the fourth of the welcome page's
#            choices over the copy laid out above: a new copy),
#            full_destination_agreement ("I agree" ticked), full_map_central_africa
#            (a tile added to those of the default regions), full_run_now
#            ("Run Aviorel Now" on the last page runs the new copy)
#   scenery  scenery_two_tiles (the tiles over central Africa and Europe
#            added to the copy), to_the_end
walks=$root/tests/data/walks
case $wizard in
update) pieces=(to_the_end) ;;
full) pieces=(full_welcome_second_copy full_destination_agreement full_map_central_africa full_run_now) ;;
scenery) pieces=(scenery_two_tiles to_the_end) ;;
esac
walk=${DEMO_WALK:-$work/walk.playback}
if [ -z "${DEMO_WALK:-}" ]; then
	for p in "${pieces[@]}"; do cat "$walks/$p.playback"; done >"$walk"
fi

screens=$demo/screens
rm -rf "$screens"
mkdir -p "$screens"
echo "== Walking the $wizard wizard under xvfb-run (screenshots in $screens/)"
status=0
(cd "$screens" && timeout -s KILL 900 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
	env LIBGL_ALWAYS_SOFTWARE=1 SDL_NO_SIGNAL_HANDLERS=1 "$build/aviorel_installer" "${args[@]}" \
	--lang=en --playback="$walk") >"$demo/walk-output.txt" 2>&1 || status=$?

# Each screenshot follows its page's state line: name it after the page.
python3 - "$demo/walk-output.txt" "$screens" <<'PY'
import os, re, sys
out, screens = sys.argv[1], sys.argv[2]
n = 0
for line in open(out, encoding="utf-8", errors="replace"):
    if not line.startswith("AVIOREL_STATE "):
        continue
    n += 1
    m = re.search(r" title=(.*?) focus=", line)
    title = re.sub(r"[^A-Za-z0-9]+", "_", m.group(1) if m else "page").strip("_") or "page"
    shot = os.path.join(screens, "Aerocase_%d.png" % n)
    if os.path.exists(shot):
        os.rename(shot, os.path.join(screens, "%02d-%s.png" % (n, title)))
    print("   " + line[len("AVIOREL_STATE "):].rstrip())
PY
if [ "$status" != 0 ]; then
	echo "The walk ended with status $status; the program said:" >&2
	grep -v '^AVIOREL_STATE ' "$demo/walk-output.txt" | tail -20 >&2
	exit 1
fi
case $wizard in
full) made="the new copy in $demo/Desktop/Aviorel 10/" ;;
*) made="the copy in $copy/" ;;
esac
echo "== Done: $(ls "$screens" | wc -l) screenshots in $screens/, $made"
grep '^Aviorel started from ' "$demo/walk-output.txt" | sed 's/^/   /' || true
