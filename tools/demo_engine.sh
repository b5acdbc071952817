#!/usr/bin/env bash
# Builds the installer and runs its engine end to end, as the update wizard
# will: generates a sample release, serves it from two nginx servers on
# 127.0.0.1, and installs it into a folder with the engine driver (server
# list, file directory, checksum pass, file choice, folders, download from
# both servers, unpack, verify, write). Then modifies the copy and updates it.
#
#   tools/demo_engine.sh [FOLDER]      (default: ./demo-install/)
#   tools/demo_engine.sh --help
#
# FOLDER is the demo's own: made when missing, or an empty folder (an earlier
# demo's copy, which carries a ".aviorel-demo-engine" file of this user's, is
# updated); one that holds anything else is refused, since the demo installs
# into it and damages files of its copy, and so is one holding a link the
# demo did not make (the copy's own links each name a file beside them): the
# install would follow it out of the folder. Exits with the engine driver's
# status when an install fails, and then changes nothing more. The copy takes
# about 11 MB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
folders=()
for a in "$@"; do
	case $a in
	-h | --help)
		sed -n '2,/^set -e/{/^set -e/d;s/^# \{0,1\}//;p}' "$0"
		exit 0
		;;
	-*)
		# An option taken for a folder would install into a folder named like it.
		echo "demo_engine: unknown option $a (see --help)" >&2
		exit 2
		;;
	*) folders+=("$a") ;;
	esac
done
if [ ${#folders[@]} -gt 1 ]; then
	echo "usage: tools/demo_engine.sh [FOLDER]   (see --help)" >&2
	exit 2
fi
arg=${folders[0]:-demo-install}
dest=$(realpath -m -- "$arg")
if [ -e "$dest" ] && [ ! -d "$dest" ]; then
	echo "demo_engine: $arg is not a folder; give a folder to install into (it is made when missing)." >&2
	exit 2
fi
# The demo installs into FOLDER and damages files of its copy there: only in
# a folder it made (its marker file says so) or an empty one, never in a
# folder of the user's.
marker=.aviorel-demo-engine
refuse() {
	echo "demo_engine: $arg $1; the demo works only in a folder of its own (new, empty, or made by an earlier demo). Give another folder." >&2
	exit 2
}
if [ -d "$dest" ]; then
	if ! entries=$(ls -A -- "$dest" 2>/dev/null); then
		echo "demo_engine: $arg cannot be read; give a folder of the demo's own." >&2
		exit 2
	fi
	if [ -n "$entries" ]; then
		# The marker the demo wrote: a plain file of this user's, never a
		# link, a folder or another user's file.
		if [ ! -e "$dest/$marker" ] && [ ! -L "$dest/$marker" ]; then
			refuse "holds files the demo did not make (it has no $marker)"
		elif [ -L "$dest/$marker" ] || [ ! -f "$dest/$marker" ] || [ ! -O "$dest/$marker" ]; then
			refuse "holds files the demo did not make (its $marker is a link, no plain file or another user's)"
		fi
		# The copy's links, as the release makes them, each name a file
		# beside them; any other link (a path, "." or "..") the demo did not
		# make, and the install would follow it.
		link=$(cd "$dest" && find . -type l \( -lname '*/*' -o -lname . -o -lname .. \) -printf '%P (to %l)' -quit) ||
			refuse "cannot be read"
		[ -z "$link" ] || refuse "holds a link the demo did not make: $link, which the install would follow"
	fi
fi
parent=$dest
while [ ! -e "$parent" ]; do parent=$(dirname "$parent"); done
if [ ! -d "$parent" ] || [ ! -w "$parent" ]; then
	echo "demo_engine: cannot make or write $dest ($parent is not a folder this user may write into)." >&2
	exit 2
fi
case "$dest/" in
"$root"/build/* | "$root"/source_code/* | "$root"/tools/* | "$root"/tests/*)
	echo "demo_engine: $dest lies inside the repository's own folders; choose another folder." >&2
	exit 2
	;;
esac
mkdir -p "$dest"
[ -f "$dest/$marker" ] || echo "Made by tools/demo_engine.sh, which installs and damages a copy here on every run." >"$dest/$marker"

build=$root/build/demo
work=$(mktemp -d "${TMPDIR:-/tmp}/aviorel-demo-XXXXXX")
pids=()
cleanup() {
	for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

echo "== Building the engine driver (build/demo)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAVIOREL_TESTS=OFF -DAVIOREL_BENCH=OFF >/dev/null
if ! cmake --build "$build" --target engine_driver aviorel_installer; then
	echo "demo_engine: the build failed (its errors are above)." >&2
	exit 1
fi

echo "== Generating a sample release (200 files)"
python3 "$root/tools/make_release.py" "$work/release" --files 200 --total-mb 20
echo "   $(du -sm "$work/release/tree" | cut -f1) MB of product files, $(du -sm "$work/release/www" | cut -f1) MB to download"

serve() { # <name> <variable>: starts nginx on the release; its port goes to the variable
	local d=$work/nginx-$1 port
	for _ in 1 2 3 4 5; do
		rm -f "$d/error.log" "$d/port"
		python3 "$root/tools/nginx_serve.py" run "$d" "$work/release/www" >/dev/null 2>&1 &
		pids+=($!)
		if port=$(python3 "$root/tools/nginx_serve.py" ready "$d" 2>/dev/null); then
			printf -v "$2" '%s' "$port"
			return
		fi
	done
	echo "nginx did not start: $(cat "$d/error.log")" >&2
	exit 1
}
serve 1 port1
serve 2 port2

export XDG_CONFIG_HOME=$work/config
# Runs the driver; its result line (and any disc prompt) is shown. A failed
# install ends the demo with the driver's status and the end of its log.
drive() {
	local status=0
	"$build/engine_driver" --dest="$dest/" --log_path="$work/installer-log.txt" --answer=overwrite \
		--lookup_host="127.0.0.1:$port1" --server="127.0.0.1:$port1/" --add_server="127.0.0.1:$port2/" \
		>"$work/driver.out" 2>&1 || status=$?
	grep -E "^(result|Insert)" "$work/driver.out" || true
	if [ "$status" -ne 0 ]; then
		echo "demo_engine: the install failed (status $status); the copy in $dest is left as it is." >&2
		echo "-- last lines of the installer's log:" >&2
		tail -n 20 "$work/installer-log.txt" >&2 || true
		exit "$status"
	fi
}

echo "== Installing into $dest from two servers on 127.0.0.1:$port1 and 127.0.0.1:$port2"
drive
echo "== Damaging the copy (one file changed, one deleted), then updating it"
# Files of the release alone (manifest: path, md5, old md5, link, disc),
# never anything else the folder holds.
files=()
while IFS=$'\t' read -r path md5 _ link _; do
	if [ "$md5" != GONE ] && [ "$link" = 0 ] && [ "${path#Resources/}" != "$path" ] && [ -f "$dest/$path" ] &&
		[ ! -L "$dest/$path" ]; then
		files+=("$dest/$path")
	fi
done <"$work/release/manifest.tsv"
rm -f "${files[0]}" # written anew: another name of the file (a hard link) keeps its text
echo "changed" >"${files[0]}"
rm -f "${files[-1]}"
drive
echo "== The installed copy in $dest holds $(find "$dest" -type f | wc -l) files and $(find "$dest" -type l | wc -l) links"
