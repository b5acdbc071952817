#!/usr/bin/env bash
# Builds the installer and runs its engine end to end, as the update wizard
# will: generates a sample release, serves it from two nginx servers on
# 127.0.0.1, and installs it into a folder with the engine driver (server
# list, file directory, checksum pass, file choice, folders, download from
# both servers, unpack, verify, write). Then modifies the copy and updates it.
#
#   tools/demo_engine.sh [FOLDER]      (default: ./demo-install/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dest=$(realpath -m "${1:-demo-install}")
build=$root/build/demo
work=$(mktemp -d "${TMPDIR:-/tmp}/aviorel-demo-XXXXXX")
pids=()
cleanup() {
	for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAVIOREL_TESTS=OFF -DAVIOREL_BENCH=OFF >/dev/null
cmake --build "$build" --target engine_driver aviorel_installer >/dev/null

echo "== Generating a sample release (200 files, about 20 MB)"
python3 "$root/tools/make_release.py" "$work/release" --files 200 --total-mb 20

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
drive() {
	"$build/engine_driver" --dest="$dest/" --log_path="$work/installer-log.txt" --answer=overwrite \
		--lookup_host="127.0.0.1:$port1" --server="127.0.0.1:$port1/" --add_server="127.0.0.1:$port2/" |
		grep -E "^(result|Insert)" || true
}

echo "== Installing into $dest from two servers on 127.0.0.1:$port1 and 127.0.0.1:$port2"
drive
echo "== Damaging the copy (one file changed, one deleted), then updating it"
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dest/Resources" -type f -print0)
echo "changed" >"${files[0]}"
rm -f "${files[-1]}"
drive
echo "== The installed copy in $dest holds $(find "$dest" -type f | wc -l) files"
